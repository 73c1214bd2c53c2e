; An MPU3 test program that waits in WAI between interrupts, as machine
; programs do. It sets up the four PIAs and the PTM as mpu3_test does,
; writes "MPU3 WAIT" to the alphanumeric display, then at each of timer 1's
; interrupts (every 1000 cycles) moves on one lamp strobe: it reads the
; switch column into SWCOL+strobe, drives the lamp column with that
; column's switch bits and bit 0, shows the strobe's number on the digit
; the strobe selects and waits again. The handler counts in IRQS.

        cpu     6800

PIA1A   = $9000
PIA1CA  = $9001
PIA1B   = $9002
PIA1CB  = $9003
PIA2A   = $9800
PIA2CA  = $9801
PIA2B   = $9802
PIA2CB  = $9803
PIA3A   = $A000
PIA3CA  = $A001
PIA3B   = $A002
PIA3CB  = $A003
PIA4A   = $A800
PIA4CA  = $A801
PIA4B   = $A802
PIA4CB  = $A803
PTMCR13 = $8800
PTMCR2  = $8804
PTMSTAT = $8804
PTMT1H  = $8808
PTMT1L  = $880C

IRQS    = $0010         ; interrupts taken, 16 bits
LOOPS   = $0012         ; strobe sweeps, 16 bits
STROBE  = $0014
SWCOL   = $0020         ; eight switch columns
CHAR    = $0030
BITS    = $0031

CA2LOW  = $34           ; control: CA2/CB2 an output held low, port selected
CA2HIGH = $3C           ; the same held high
PORT    = $04           ; port selected, control lines left alone

        * = $C000

reset   lds     #$07FF
        clr     IRQS
        clr     IRQS+1
        clr     LOOPS
        clr     LOOPS+1
; PIA 1: A the switch column (in), B the triacs (out)
        clr     PIA1CA
        clr     PIA1A
        ldaa    #CA2LOW
        staa    PIA1CA
        clr     PIA1CB
        ldaa    #$FF
        staa    PIA1B
        ldaa    #CA2LOW
        staa    PIA1CB
        clr     PIA1B
; PIA 2: A the segments, B the lamp data (both out)
        clr     PIA2CA
        ldaa    #$FF
        staa    PIA2A
        ldaa    #CA2LOW
        staa    PIA2CA
        clr     PIA2CB
        ldaa    #$FF
        staa    PIA2B
        ldaa    #PORT
        staa    PIA2CB
; PIA 3: A the reels (out), B bit 7 the opto enable
        clr     PIA3CA
        ldaa    #$FF
        staa    PIA3A
        ldaa    #CA2LOW
        staa    PIA3CA
        clr     PIA3CB
        ldaa    #$80
        staa    PIA3B
        ldaa    #PORT
        staa    PIA3CB
; PIA 4: A the alphanumeric display (out), B the coins (in); CA2 idles high
        clr     PIA4CA
        ldaa    #$FF
        staa    PIA4A
        ldaa    #CA2HIGH
        staa    PIA4CA
        clr     PIA4CB
        clr     PIA4B
        ldaa    #PORT
        staa    PIA4CB
; PTM timer 1: continuous, internal clock, interrupt every 1000 cycles
        ldaa    #$01
        staa    PTMCR2          ; register 0 now writes control register 1
        ldaa    #$03
        staa    PTMT1H
        ldaa    #$E7
        staa    PTMT1L
        ldaa    #$42
        staa    PTMCR13
; The display: out of reset, then the text.
        clr     PIA4A
        ldaa    #$08
        staa    PIA4A
        ldx     #text
nextch  ldaa    0,x
        beq     shown
        jsr     sendch
        inx
        bra     nextch
shown   cli

main    clr     STROBE
sweep   wai                     ; until the timer interrupts
        clr     PIA2B           ; no lamp data while the strobe moves
        jsr     select          ; select the strobe's column
        ldaa    PIA1A           ; the switch column
        anda    #$FC
        ldab    STROBE
        ldx     #SWCOL
        jsr     addxb
        staa    0,x
        oraa    #$01
        staa    PIA2B           ; the lamp column
        ldx     #digits
        ldab    STROBE
        jsr     addxb
        ldaa    0,x
        staa    PIA2A           ; the strobe's digit
        inc     STROBE
        ldaa    STROBE
        cmpa    #8
        bne     sweep
        inc     LOOPS+1
        bne     main
        inc     LOOPS
        bra     main

; X := X + B
addxb   tstb
        beq     .done
.more   inx
        decb
        bne     .more
.done   rts

; CA2 of PIAs 1, 2 and 3 from bits 0, 1 and 2 of STROBE.
select  ldab    STROBE
        ldaa    #CA2LOW
        bitb    #1
        beq     .s1
        ldaa    #CA2HIGH
.s1     staa    PIA1CA
        ldaa    #CA2LOW
        bitb    #2
        beq     .s2
        ldaa    #CA2HIGH
.s2     staa    PIA2CA
        ldaa    #CA2LOW
        bitb    #4
        beq     .s3
        ldaa    #CA2HIGH
.s3     staa    PIA3CA
        rts

; Sends the character in A, six-bit code, most significant bit first: the
; display takes the data bit (5) on a falling clock (4); bit 3 high keeps
; it out of reset.
sendch  anda    #$3F
        staa    CHAR
        ldab    #8
        stab    BITS
.bit    ldaa    #$18
        asl     CHAR
        bcc     .zero
        oraa    #$20
.zero   staa    PIA4A           ; clock high with the data
        anda    #$2F
        staa    PIA4A           ; clock falls
        dec     BITS
        bne     .bit
        rts

; Timer 1's interrupt: reading the status, then the counter, clears it.
irq     ldaa    PTMSTAT
        ldaa    PTMT1H
        inc     IRQS+1
        bne     .out
        inc     IRQS
.out    rti

; Digits 0-7, a-g being segments 1-7 of display option 0, whose bits 0-6
; light segments 5, 6, 7, 4, 1, 2, 3.
digits  db      $7B, $60, $3D, $7C, $66, $5E, $5F, $70

; Position 0 is the display's rightmost character and the cursor moves left
; from it, so the text goes out last character first.
text    db      'T', 'I', 'A', 'W', ' ', '3', 'U', 'P', 'M', 0

        * = $FFF8
        dw      irq, reset, reset, reset
