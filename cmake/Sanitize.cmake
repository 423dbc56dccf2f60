# The test build runs under AddressSanitizer and UndefinedBehaviorSanitizer, halting at
# the first report, so a use-after-free, an overflow or undefined behaviour fails the
# test that met it instead of passing by luck. Benchmarks and the application are built
# without them (Release).
option(QUILLMERE_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(QUILLMERE_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
    add_compile_definitions(QUILLMERE_SANITIZE=1)
endif()
