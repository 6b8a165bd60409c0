# The Windows packages: an NSIS installer in Simplified Chinese (our own
# template, NSIS.template.in beside this file) and a portable archive of the
# same files, both veldaro-dupfinder-VERSION-win64.
set(CPACK_GENERATOR "NSIS;ZIP")
set(CPACK_PACKAGE_FILE_NAME "${CPACK_PACKAGE_NAME}-${PROJECT_VERSION}-win64")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Veldaro重复文件查找软件")
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY "${CPACK_PACKAGE_NAME}")
set(CPACK_NSIS_DISPLAY_NAME "Veldaro重复文件查找软件")
set(CPACK_NSIS_PACKAGE_NAME "Veldaro重复文件查找软件 ${PROJECT_VERSION}")
set(CPACK_NSIS_MUI_ICON "${PROJECT_SOURCE_DIR}/shared/images/icon.ico")
set(CPACK_NSIS_MUI_UNIICON "${PROJECT_SOURCE_DIR}/shared/images/icon.ico")
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
# CPack looks for NSIS.template.in on its module path first.
set(CPACK_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR};${CMAKE_MODULE_PATH}")
