# Fuzzes the sprite-sheet decoder. The decoder is compiled into the target itself, so libFuzzer
# sees its branches; the committed seeds go into the corpus folder at configure time.
find_package(PNG REQUIRED)
find_package(ZLIB REQUIRED)
pipvane_fuzzer(png ${CMAKE_CURRENT_SOURCE_DIR}/png_fuzz.cpp PNG::PNG ZLIB::ZLIB)
target_sources(fuzz_png PRIVATE ${CMAKE_SOURCE_DIR}/platform/png/cell_sheet.cpp
               ${CMAKE_SOURCE_DIR}/platform/regular_file.cpp)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/corpus_png/ DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus_png)
