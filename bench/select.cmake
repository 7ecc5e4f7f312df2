# Selecting the whole large document and moving it one cell by an arrow key, against a plain Tk
# script.
add_executable(bench_select ${CMAKE_CURRENT_LIST_DIR}/select_main.cc)
target_link_libraries(bench_select PRIVATE vemmo_ui vemmo_document vemmo_warnings)
