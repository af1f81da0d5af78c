# The sanitizer builds, with clang. VOREL_SANITIZE instruments every target
# with AddressSanitizer (leak detection included) and UndefinedBehaviorSanitizer,
# any report ending the process; VOREL_FUZZ adds libFuzzer's coverage
# instrumentation for the fuzz targets. The executables, the platform library
# and the dlopen'ed module share one ASan runtime, the shared one: the module
# links with --no-undefined and so can't borrow the runtime from the
# executable, and two runtimes in one process would not work.
if(VOREL_FUZZ)
  set(VOREL_SANITIZE ON)
endif()
if(NOT VOREL_SANITIZE)
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "The sanitizer builds need clang (-DCMAKE_CXX_COMPILER=clang++-14)")
endif()

set(vorel_sanitizers address,undefined)
if(VOREL_FUZZ)
  set(vorel_sanitizers fuzzer-no-link,${vorel_sanitizers})
endif()
# Without UBSan's vptr check: it tests whether a vtable is readable through a
# pipe, so a process out of file descriptors (which the server's tests make
# on purpose) gets a false "invalid vptr" report.
add_compile_options(-fsanitize=${vorel_sanitizers} -fno-sanitize=vptr -fno-sanitize-recover=all
                    -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -shared-libasan)

# The path of one of clang's runtime libraries, in `variable`.
function(vorel_clang_runtime variable file)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${file}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}")
    message(FATAL_ERROR "${CMAKE_CXX_COMPILER} has no ${file} (libclang-rt-14-dev)")
  endif()
  set(${variable} "${path}" PARENT_SCOPE)
endfunction()

vorel_clang_runtime(vorel_asan_runtime libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so)
get_filename_component(vorel_asan_runtime_dir "${vorel_asan_runtime}" DIRECTORY)
# A linker flag of its own rather than a build RPATH, so installed trees of
# this build find the runtime too.
add_link_options("LINKER:-rpath,${vorel_asan_runtime_dir}")
# libFuzzer, linked by hand: -fsanitize=fuzzer would put the C++ library
# ahead of the shared ASan runtime, which must come first.
if(VOREL_FUZZ)
  vorel_clang_runtime(VOREL_FUZZER_RUNTIME libclang_rt.fuzzer-${CMAKE_SYSTEM_PROCESSOR}.a)
endif()
