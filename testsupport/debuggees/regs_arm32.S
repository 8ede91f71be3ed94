// ARM32 register debuggee (ARM state, no C library): loads r0..r12, sp and
// lr with known values, sets Z and C, and spins at regs_spin for ever.
// Value of rN: 0xc0de0000 + N * 0x0101; sp 0x00ff8800, lr 0xc0de0e0e.
    .syntax unified
    .arm
    .text
    .globl _start
    .type _start, %function
_start:
    ldr r0, =0xc0de0000
    ldr r1, =0xc0de0101
    ldr r2, =0xc0de0202
    ldr r3, =0xc0de0303
    ldr r4, =0xc0de0404
    ldr r5, =0xc0de0505
    ldr r6, =0xc0de0606
    ldr r7, =0xc0de0707
    ldr r8, =0xc0de0808
    ldr r9, =0xc0de0909
    ldr r10, =0xc0de0a0a
    ldr r11, =0xc0de0b0b
    ldr r12, =0xc0de0c0c
    ldr sp, =0x00ff8800
    ldr lr, =0xc0de0e0e
    cmp r0, r0
    .globl regs_spin
    .type regs_spin, %function
regs_spin:
    b regs_spin
    .ltorg
