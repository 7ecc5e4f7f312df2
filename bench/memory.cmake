# Peak memory of opening and drawing the large document, against a plain Tk script making the
# same canvas items in a process of its own.
add_executable(bench_memory ${CMAKE_CURRENT_LIST_DIR}/memory_main.cc)
target_link_libraries(bench_memory PRIVATE vemmo_ui vemmo_document vemmo_warnings)
