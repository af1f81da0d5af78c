# Embeds numbered SQL files (NNN_name.sql) in a C++ source at configure
# time, each as { number, file name, text } in file-name order, so a
# program carries its schema and needs no file at run time. Editing, adding
# or removing a file makes the next build configure again.
#
#   vorel_embed_sql(<output.cpp> <header> <variable> <folder> [<variable> <folder>]...)
#
# <header> declares each <variable> (a std::span<const SchemaFile>, named
# from inside namespace vorel::store) and the SchemaFile type.
function(vorel_embed_sql output header)
  set(arrays "")
  set(spans "")
  set(index 0)
  while(ARGN)
    list(POP_FRONT ARGN variable folder)
    file(GLOB files CONFIGURE_DEPENDS "${folder}/*.sql")
    list(SORT files)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})
    string(APPEND arrays "constexpr SchemaFile kFiles${index}[] = {\n")
    foreach(file IN LISTS files)
      get_filename_component(name "${file}" NAME)
      if(NOT name MATCHES "^([0-9][0-9][0-9])_[a-z0-9_]+\\.sql$")
        message(FATAL_ERROR "${file}: an SQL file's name is NNN_name.sql")
      endif()
      math(EXPR number "${CMAKE_MATCH_1}")
      file(READ "${file}" text)
      string(APPEND arrays "    {${number}, \"${name}\", R\"vorel_sql(${text})vorel_sql\"},\n")
    endforeach()
    string(APPEND arrays "};\n")
    string(APPEND spans "const std::span<const SchemaFile> ${variable} = kFiles${index};\n")
    math(EXPR index "${index} + 1")
  endwhile()
  file(CONFIGURE OUTPUT "${output}" @ONLY CONTENT
"// Made from SQL files by cmake/embedded_sql.cmake; not to be edited.
#include \"@header@\"

namespace vorel::store {
namespace {

@arrays@
}  // namespace

@spans@
}  // namespace vorel::store
")
endfunction()
