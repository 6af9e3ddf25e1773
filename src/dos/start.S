# Start-up code, interrupt entry stubs and the register-passing thunks for software interrupts.
#
# The compiler's real-mode code is 32-bit code with operand and address prefixes: it calls with
# `calll` (a 32-bit return address), expects DS = ES = SS and the upper half of ESP zero.
    .code16

# --- start-up ------------------------------------------------------------------------------------
    .section .start, "ax"
    .globl _start
_start:
    # A .COM owns its whole segment: code, data, .bss and stack. Refuse to run in less.
    movw 2, %ax                     # PSP: first segment after our memory block
    movw %cs, %bx
    subw %bx, %ax
    cmpw $0x1000, %ax
    jb no_memory

    movl $0xFFFC, %esp              # clears the upper half too
    cld
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    # Our own critical-error handler, so that a failing disk never prompts (see below).
    movw $0x3524, %ax
    int $0x21
    movw %bx, critical_error_previous
    movw %es, critical_error_previous+2
    pushw %ds
    popw %es
    movw $0x2524, %ax
    movw $critical_error_stub, %dx
    int $0x21

    movw $__init_array_start, %si
1:  cmpw $__init_array_end, %si
    jae 2f
    calll *(%si)
    addw $4, %si
    jmp 1b

2:  calll program_main
    calll restore_critical_error_vector
    movw $0x4C00, %ax
    int $0x21

no_memory:
    movb $0x09, %ah
    movw $no_memory_text, %dx
    int $0x21
    movw $0x4C08, %ax               # DOS error 8: insufficient memory
    int $0x21

no_memory_text:
    .ascii "Not enough memory.\r\n$"

# --- critical errors (int 24h) ---------------------------------------------------------------------
# DOS calls this inside a failing disk call, on its own stack and with DS its own. It only notes
# the error code (DI's low byte) with a pending mark in the high byte, for dos.cpp, and answers
# Fail, so that the call returns with an error and the runtime reports it.
    .text
critical_error_stub:
    movw %di, %cs:critical_error
    movb $1, %cs:critical_error+1
    movb $3, %al
    iret

# void restore_critical_error_vector(): gives int 24h back the handler it had before us.
    .globl restore_critical_error_vector
restore_critical_error_vector:
    pushw %ds
    movw $0x2524, %ax
    ldsw %cs:critical_error_previous, %dx
    int $0x21
    popw %ds
    retl

    .bss
    .globl critical_error
critical_error:
    .space 2
critical_error_previous:            # offset, segment
    .space 4

# --- interrupt entry stubs -------------------------------------------------------------------------
# Slot layout, shared with interrupts.cpp (struct interrupt_slot):
#   +0 handler (near, 32-bit)   +4 private stack top (ESP, SS)   +10 interrupted ESP, SS
#   +16 busy flag               +18 previous vector to call first, or 0:0
    .set SLOT_SIZE, 22
    .set SLOT_COUNT, 4

.macro stub n
interrupt_stub_\n:
    cmpl $0, %cs:interrupt_slots+\n*SLOT_SIZE+18
    je 1f
    pushfw                          # the previous handler returns with IRET
    lcall *%cs:interrupt_slots+\n*SLOT_SIZE+18
1:  btsw $0, %cs:interrupt_slots+\n*SLOT_SIZE+16
    jc 2f                           # re-entered: the private stack is in use
    movw %ss, %cs:interrupt_slots+\n*SLOT_SIZE+14
    movl %esp, %cs:interrupt_slots+\n*SLOT_SIZE+10
    lssl %cs:interrupt_slots+\n*SLOT_SIZE+4, %esp
    pushal
    pushw %ds
    pushw %es
    pushw %fs
    pushw %gs
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    cld
    calll *%cs:interrupt_slots+\n*SLOT_SIZE
    popw %gs
    popw %fs
    popw %es
    popw %ds
    popal
    lssl %cs:interrupt_slots+\n*SLOT_SIZE+10, %esp
    movw $0, %cs:interrupt_slots+\n*SLOT_SIZE+16
2:  iret
.endm

    .text
    stub 0
    stub 1
    stub 2
    stub 3

    .section .rodata
    .globl interrupt_stub_offsets
interrupt_stub_offsets:
    .word interrupt_stub_0, interrupt_stub_1, interrupt_stub_2, interrupt_stub_3

    .bss
    .globl interrupt_slots
interrupt_slots:
    .space SLOT_SIZE * SLOT_COUNT

# --- software interrupts with a register block ----------------------------------------------------
# void interrupt_NNh(registers* r): loads EAX..EDI, BP, DS and ES from *r, runs INT NNh and stores
# them back with the flags. Layout shared with registers.h.
.macro int_call n
    .text
    .globl interrupt_\n\()h
interrupt_\n\()h:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    pushw %ds
    pushw %es
    movl 24(%esp), %esi
    pushl %esi
    movl 0(%esi), %eax
    movl 4(%esi), %ebx
    movl 8(%esi), %ecx
    movl 12(%esi), %edx
    movl 20(%esi), %edi
    movw 24(%esi), %bp
    movw 28(%esi), %es
    pushw 26(%esi)
    movl 16(%esi), %esi
    popw %ds
    int $0x\n
    pushfw
    pushw %ds
    pushl %esi
    movw %cs, %si
    movw %si, %ds
    movl 8(%esp), %esi
    popl 16(%esi)
    popw 26(%esi)
    popw 30(%esi)
    movl %eax, 0(%esi)
    movl %ebx, 4(%esi)
    movl %ecx, 8(%esi)
    movl %edx, 12(%esi)
    movl %edi, 20(%esi)
    movw %bp, 24(%esi)
    movw %es, 28(%esi)
    popl %esi
    popw %es
    popw %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
.endm

    int_call 10
    int_call 15
    int_call 16
    int_call 1B
    int_call 21

    .section .note.GNU-stack, "", @progbits
