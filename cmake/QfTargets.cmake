# Helpers that keep the source tree's layout and its targets in step.
#
# Every source folder is one library target built from the *.cpp/*.h files
# inside it and its subfolders by concern, found again whenever a file is
# added. A folder's "Views" subfolder is a separate target, the only kind
# that may link QtWidgets, and is never part of the folder's own target. A folder that has no sources yet becomes an
# interface target, so the dependency graph is complete from the start.

function(qf_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(QF_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

# With Ninja, moc's step reruns only when a header it has already read
# changes, so a header added to the folder later would never get its
# meta-object code and linking fails. Whenever the folder's file list differs
# from the last configure, drop the step's stamp so that it runs again.
function(qf_rerun_moc_on_new_files target sources)
    string(SHA1 list_hash "${sources}")
    set(stamp "${CMAKE_CURRENT_BINARY_DIR}/CMakeFiles/${target}_sources.sha1")
    set(previous "")
    if(EXISTS "${stamp}")
        file(READ "${stamp}" previous)
    endif()
    if(NOT previous STREQUAL list_hash)
        file(REMOVE "${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp")
        file(WRITE "${stamp}" "${list_hash}")
    endif()
endfunction()

# qf_folder_library(<target> <folder relative to src/> [DEPS <targets...>])
function(qf_folder_library target folder)
    cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
    set(dir "${PROJECT_SOURCE_DIR}/src/${folder}")
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/*.h")
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    # A Views folder below this one is a target of its own.
    string(LENGTH "${dir}/" dir_length)
    set(own_sources "")
    foreach(source IN LISTS sources)
        string(SUBSTRING "${source}" ${dir_length} -1 relative)
        if(NOT relative MATCHES "(^|/)Views/")
            list(APPEND own_sources "${source}")
        endif()
    endforeach()
    set(sources ${own_sources})
    set(cpp_sources ${sources})
    list(FILTER cpp_sources INCLUDE REGEX "\\.cpp$")
    if(cpp_sources)
        add_library(${target} STATIC ${sources})
        target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} PUBLIC ${ARG_DEPS})
        qf_warnings(${target})
        qf_rerun_moc_on_new_files(${target} "${sources}")
    else()
        add_library(${target} INTERFACE ${sources})
        target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}/src")
        target_link_libraries(${target} INTERFACE ${ARG_DEPS})
    endif()
endfunction()
