# The pinyin reading table is generated at build time (tools/pinyingen) from the
# Mandarin reading list that Debian's package of the Go pinyin library ships;
# scripts/deps.sh installs it.
find_file(QUENLO_PINYIN_LIST pinyin_dict.go
  PATHS /usr/share/gocode/src/github.com/mozillazg/go-pinyin NO_DEFAULT_PATH)
if(NOT QUENLO_PINYIN_LIST)
  message(FATAL_ERROR "No Mandarin reading list: install golang-github-mozillazg-go-pinyin-dev (scripts/deps.sh)")
endif()
set(pinyin_table ${CMAKE_CURRENT_BINARY_DIR}/PinyinTable.cpp)
add_custom_command(OUTPUT ${pinyin_table}
  COMMAND pinyingen ${QUENLO_PINYIN_LIST} ${pinyin_table}
  DEPENDS pinyingen ${QUENLO_PINYIN_LIST} ${CMAKE_CURRENT_SOURCE_DIR}/PinyinSyllables.h
  COMMENT "Generating the pinyin reading table"
  VERBATIM)
target_sources(${name} PRIVATE ${pinyin_table})
