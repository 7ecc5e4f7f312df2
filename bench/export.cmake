# SVG export of the large document against Tk's own PostScript export of the same canvas.
add_executable(bench_export ${CMAKE_CURRENT_LIST_DIR}/export_main.cc)
target_link_libraries(bench_export PRIVATE vemmo_ui vemmo_document vemmo_warnings)
