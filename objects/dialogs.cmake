# The editor's standalone dialogs and the external-program runner they use for xte.
vemmo_ui_sources(${CMAKE_CURRENT_LIST_DIR}/vemmo_dialog.cc ${CMAKE_CURRENT_LIST_DIR}/memo_dialog.cc
                 ${CMAKE_CURRENT_LIST_DIR}/line_dialogs.cc
                 ${CMAKE_CURRENT_LIST_DIR}/../app/process.cc)
