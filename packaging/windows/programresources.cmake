# The icon, manifest (long paths, per-monitor DPI, the common controls) and
# version record of a Windows program.
function(dupfinder_windows_resources target description)
    set(DUPFINDER_RC_NAME ${target})
    set(DUPFINDER_RC_DESCRIPTION "${description}")
    set(DUPFINDER_RC_VERSION "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
    set(DUPFINDER_RC_VERSION_COMMAS
        "${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0")
    set(DUPFINDER_RC_ICON "${PROJECT_SOURCE_DIR}/shared/images/icon.ico")
    set(DUPFINDER_RC_MANIFEST "${CMAKE_CURRENT_BINARY_DIR}/${target}.manifest")
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.manifest.in ${DUPFINDER_RC_MANIFEST} @ONLY)
    configure_file(${CMAKE_CURRENT_FUNCTION_LIST_DIR}/program.rc.in
        ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
    target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
    set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc TARGET_DIRECTORY ${target}
        APPEND PROPERTY OBJECT_DEPENDS
        ${DUPFINDER_RC_MANIFEST} ${DUPFINDER_RC_ICON})
endfunction()
