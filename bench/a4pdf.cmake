# The one-page A4 PDF of the large document against Inkscape converting the same SVG.
add_executable(bench_a4pdf ${CMAKE_CURRENT_LIST_DIR}/a4pdf_main.cc)
target_link_libraries(bench_a4pdf PRIVATE vemmo_ui vemmo_document vemmo_warnings)
