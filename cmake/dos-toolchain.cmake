# Real-mode DOS .COM programs with the host's GNU toolchain: g++ -m16 emits 386 real-mode code
# (no compiler here targets the 8086 or 80186), ld links it flat at 100h, objcopy strips the ELF.
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(ZUZAD_DOS ON)

set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
set(CMAKE_ASM_COMPILER gcc)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

# -march=i386: no CMOV and friends. No PIC, no unwind tables, no library calls the compiler
# would invent (loops turned into memset), no SSE or x87.
set(ZUZAD_DOS_FLAGS
    "-m16 -march=i386 -ffreestanding -nostdlib -fno-pic -fno-pie -fno-stack-protector \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fcf-protection=none -mno-sse -mno-mmx \
-mno-80387 -fno-delete-null-pointer-checks -ffunction-sections -fdata-sections \
-fno-tree-loop-distribute-patterns --param=min-pagesize=0")
set(CMAKE_C_FLAGS_INIT "${ZUZAD_DOS_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT
    "${ZUZAD_DOS_FLAGS} -fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit")
set(CMAKE_ASM_FLAGS_INIT "-m16 -march=i386")
set(CMAKE_C_FLAGS_MINSIZEREL_INIT "-Os")
set(CMAKE_CXX_FLAGS_MINSIZEREL_INIT "-Os")

set(ZUZAD_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/dos.ld)
set(CMAKE_CXX_LINK_EXECUTABLE
    "ld -m elf_i386 -T ${ZUZAD_DOS_LINKER_SCRIPT} -nostdlib --gc-sections --no-warn-rwx-segments \
-Map=<TARGET>.map -o <TARGET> <OBJECTS> --start-group <LINK_LIBRARIES> --end-group")
