# Document files, backups, the settings file and vemmo_doc; python3's pickle as the peer.
vemmo_test(test_document SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_document.cc
           LIBS vemmo_document vemmo_backup vemmo_settings)
add_dependencies(test_document vemmo_doc)
# The File menu's commands on the running editor, with the real file dialogs.
vemmo_test(test_doc_commands SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_doc_commands.cc
           LIBS vemmo_test_support DISPLAY)
# JSON, CSV and GEDCOM, read back by python3's modules and by Gramps.
vemmo_test(test_exchange SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_exchange.cc LIBS vemmo_exchange)
add_dependencies(test_exchange vemmo_doc)
