# How the build keeps a clean build and test run short on a small (2-core) machine.
#
# Unity builds: each target compiles as a few large translation units instead of one
# per file. Nearly all of a unit's time goes to the same Qt, JSON and coroutine
# headers and the templates they instantiate, so batching files cuts the clean build
# several times over.
# A file that cannot share a unit, because it defines a file-local name that another
# file of its target defines too, is compiled alone (SKIP_UNITY_BUILD_INCLUSION, set
# next to the target). Configure
# with -DCMAKE_UNITY_BUILD_BATCH_SIZE=0 to put each target into one unit, which shows
# every such clash at once; -DCMAKE_UNITY_BUILD=OFF builds file by file.
if(NOT DEFINED CMAKE_UNITY_BUILD)
    set(CMAKE_UNITY_BUILD ON)
endif()
if(NOT DEFINED CMAKE_UNITY_BUILD_BATCH_SIZE)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()
# In a unity unit every source file is an included file, so GCC checks it as a header:
# a class (a coroutine's frame too) that holds a file-local type is reported
# (-Wsubobject-linkage). Types that a coroutine keeps across a suspension, and test
# fixtures, therefore live in named namespaces, and test cases sit in the same
# anonymous namespace as their fixture.

# moc reads only a target's own headers, so a library's moc step need not wait for the
# libraries below it to be built: the layers then compile side by side.
set(CMAKE_AUTOGEN_ORIGIN_DEPENDS OFF)

# The fastest linker that is installed (scripts/install-deps installs mold): every test
# program links all the layers with their debug information.
include(CheckLinkerFlag)
if(NOT DEFINED QUILLMERE_LINKER)
    set(found "")
    foreach(linker mold lld)
        check_linker_flag(CXX "-fuse-ld=${linker}" QUILLMERE_HAS_LD_${linker})
        if(QUILLMERE_HAS_LD_${linker})
            set(found ${linker})
            break()
        endif()
    endforeach()
    set(QUILLMERE_LINKER "${found}" CACHE STRING "Linker given to -fuse-ld (empty: the compiler's default)")
endif()
if(QUILLMERE_LINKER)
    add_link_options(-fuse-ld=${QUILLMERE_LINKER})
endif()
