# What the Windows programs load, beside them: Qt's DLLs, the plugins the
# window uses (the Windows platform and the native style; its pictures are
# PNGs, which Qt reads without a plugin) and the compiler's runtime. They are
# stripped in the packages, as the programs are (CPACK_STRIP_FILES strips
# only what the build made).
function(dupfinder_deploy_dll file destination)
    install(FILES ${file} DESTINATION ${destination} COMPONENT ${DUPFINDER_COMPONENT})
    install(CODE "
        if(CMAKE_INSTALL_DO_STRIP)
            get_filename_component(name \"${file}\" NAME)
            execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded
                \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${destination}/\${name}\"
                COMMAND_ERROR_IS_FATAL ANY)
        endif()" COMPONENT ${DUPFINDER_COMPONENT})
endfunction()

dupfinder_deploy_dll($<TARGET_FILE:Qt6::Core> .)
dupfinder_deploy_dll($<TARGET_FILE:Qt6::Gui> .)
dupfinder_deploy_dll($<TARGET_FILE:Qt6::Widgets> .)
dupfinder_deploy_dll($<TARGET_FILE:Qt6::QWindowsIntegrationPlugin> platforms)
dupfinder_deploy_dll($<TARGET_FILE:Qt6::QWindowsVistaStylePlugin> styles)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
    execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
        OUTPUT_VARIABLE dll_path OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT IS_ABSOLUTE "${dll_path}" OR NOT EXISTS "${dll_path}")
        message(FATAL_ERROR "${CMAKE_CXX_COMPILER} does not know where ${dll} is")
    endif()
    dupfinder_deploy_dll(${dll_path} .)
endforeach()
