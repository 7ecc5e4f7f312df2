# Row insertion, its undo and a box drag step on a large document, against plain Tk scripts.
add_executable(bench_rowcol ${CMAKE_CURRENT_LIST_DIR}/rowcol_main.cc)
target_link_libraries(bench_rowcol PRIVATE vemmo_ui vemmo_document vemmo_warnings)
