# Memo texts on the sheet.
vemmo_ui_sources(${CMAKE_CURRENT_LIST_DIR}/memo_ui.cc)
