// AArch64 register debuggee (no C library): loads x0..x28, fp, lr and sp
// with known values, sets Z and C, and spins at regs_spin for ever.
// Value of xN: 0xa5a5000000000000 + N * 0x0001000100010001;
// fp 0xa5a5fefefefefefe, lr 0xa5a5ffffffffffff, sp 0x0000ffff00ff8800.
    .text
    .globl _start
    .type _start, %function
_start:
    ldr x0, =0x0000ffff00ff8800
    mov sp, x0
    ldr x0, =0xa5a5000000000000
    ldr x1, =0xa5a6000100010001
    ldr x2, =0xa5a7000200020002
    ldr x3, =0xa5a8000300030003
    ldr x4, =0xa5a9000400040004
    ldr x5, =0xa5aa000500050005
    ldr x6, =0xa5ab000600060006
    ldr x7, =0xa5ac000700070007
    ldr x8, =0xa5ad000800080008
    ldr x9, =0xa5ae000900090009
    ldr x10, =0xa5af000a000a000a
    ldr x11, =0xa5b0000b000b000b
    ldr x12, =0xa5b1000c000c000c
    ldr x13, =0xa5b2000d000d000d
    ldr x14, =0xa5b3000e000e000e
    ldr x15, =0xa5b4000f000f000f
    ldr x16, =0xa5b5001000100010
    ldr x17, =0xa5b6001100110011
    ldr x18, =0xa5b7001200120012
    ldr x19, =0xa5b8001300130013
    ldr x20, =0xa5b9001400140014
    ldr x21, =0xa5ba001500150015
    ldr x22, =0xa5bb001600160016
    ldr x23, =0xa5bc001700170017
    ldr x24, =0xa5bd001800180018
    ldr x25, =0xa5be001900190019
    ldr x26, =0xa5bf001a001a001a
    ldr x27, =0xa5c0001b001b001b
    ldr x28, =0xa5c1001c001c001c
    ldr x29, =0xa5a5fefefefefefe
    ldr x30, =0xa5a5ffffffffffff
    cmp x0, x0
    .globl regs_spin
    .type regs_spin, %function
regs_spin:
    b regs_spin
    .ltorg
