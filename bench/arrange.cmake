# 自動配置 of the large document and of a GEDCOM family, against Graphviz's dot.
add_executable(bench_arrange ${CMAKE_CURRENT_LIST_DIR}/arrange_main.cc)
target_link_libraries(bench_arrange PRIVATE vemmo_arrange vemmo_exchange vemmo_family vemmo_document
                      vemmo_warnings)
