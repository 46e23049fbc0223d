# Fuzzes the sound load path: the WAV check, then SDL_mixer's decoder and converter on what
# passes. The backend's sound sources are compiled into the target so libFuzzer sees their branches.
find_package(PkgConfig REQUIRED)
pkg_check_modules(FUZZ_SDL2 REQUIRED IMPORTED_TARGET sdl2 SDL2_mixer)
pipvane_fuzzer(wav ${CMAKE_CURRENT_SOURCE_DIR}/wav_fuzz.cpp platform_core PkgConfig::FUZZ_SDL2)
target_sources(fuzz_wav PRIVATE ${CMAKE_SOURCE_DIR}/platform/sdl/sdl_audio.cpp
                                ${CMAKE_SOURCE_DIR}/platform/sdl/wav_check.cpp)
file(COPY ${CMAKE_CURRENT_SOURCE_DIR}/corpus_wav/ DESTINATION ${CMAKE_CURRENT_BINARY_DIR}/corpus_wav)
