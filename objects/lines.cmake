# Connection lines on the sheet.
vemmo_ui_sources(${CMAKE_CURRENT_LIST_DIR}/line_ui.cc)
