# The release package: dist/QIM-<version>.zip with the stripped program, its help document, the
# default background picture and the notices of the libraries linked into it. scripts/package.sh
# builds it from the Release configuration; the package test unpacks it and starts the clock
# from there.

set(QIM_PACKAGE ${PROJECT_SOURCE_DIR}/dist/QIM-${PROJECT_VERSION}.zip)

# The notices come from the libjpeg-turbo source that scripts/setup.sh unpacked into the cache.
file(GLOB QIM_JPEG_SOURCE LIST_DIRECTORIES true ${QIM_CACHE_DIR}/src/libjpeg-turbo/libjpeg-turbo-*)
list(FILTER QIM_JPEG_SOURCE EXCLUDE REGEX "\\.(tar|dsc)")

add_custom_target(qim_package
    COMMAND ${QIM_PYTHON} ${PROJECT_SOURCE_DIR}/cmake/make_package.py
        --version ${PROJECT_VERSION}
        --strip ${CMAKE_STRIP}
        --exe $<TARGET_FILE:QIM>
        --help-document ${QIM_RESOURCES}/QIM.html
        --background ${QIM_BACKGROUND}
        --jpeg-source "${QIM_JPEG_SOURCE}"
        --jpeg-version ${libjpeg-turbo_VERSION}
        --work ${CMAKE_BINARY_DIR}/package
        --output ${QIM_PACKAGE}
    DEPENDS QIM qim_background ${PROJECT_SOURCE_DIR}/cmake/make_package.py
    COMMENT "Writing ${QIM_PACKAGE}"
    VERBATIM)

# The package as a user gets it: unpacked into a new folder, started once, closed.
add_test(NAME package.UnpackedClockStartsClosesAndSavesSettings
    COMMAND bash ${PROJECT_SOURCE_DIR}/tests/package/unpacked_clock.sh
        ${QIM_PACKAGE} $<TARGET_FILE:qimdrive>)
set_tests_properties(package.UnpackedClockStartsClosesAndSavesSettings PROPERTIES TIMEOUT 120)
