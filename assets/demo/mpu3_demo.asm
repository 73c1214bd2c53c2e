; The Orvex MPU3 demo game, assembled with crasm. A coin gives a credit;
; START with credit takes one and runs a lamp chase along the eight lamps of
; strobe 1, a step about every 70 ms, which stops on one of them and ends on
; a win or not: the first game and every third after it win. A win pays a
; coin from payout output 0. The alphanumeric display says what to do and
; shows the credit in its last place, a short tone sounds for each coin and
; a lower one as a chase starts.
;
; Lamps (strobe x 8 + bit): 0 START, 1 CREDIT, 2 WIN, 8-15 the chase.
; Switches: 2 START (strobe 0, bit 2). Coins: any bit of PIA 4's port B.
; Meters (PIA 2's port A, the board's "Meters" display port): 0 counts the
; coins, 1 the games, 2 the coins paid. Payout: PIA 1's port B, bit 0.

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
PTMT1H  = $8808
PTMT1L  = $880C

STROBE  = $10
LAMPS   = $11           ; lamp data of strobes 0 and 1
CREDIT  = $13
COINWAS = $14
STARTIN = $15
STARTWAS = $16
SPIN    = $17           ; chase steps left
TICK    = $18           ; free-running sweep count, the chance of a win
BEEP    = $19           ; sweeps of tone left
CHAR    = $1A
BITS    = $1B
TEXT    = $1C           ; 16 bits, the message shown
STEPDIV = $1E           ; sweeps until the next chase step
TONEL   = $20           ; 16 bits, the tone's timer latch
METER   = $22           ; the meter bits driven
MHOLD   = $23           ; sweeps the meter and payout pulse has left
DUE     = $24           ; games until the next win, 0 for this one

; A meter pulse lasts about 220 ms: the board counts it after 18 ticks of
; 1000 instructions.
METSWP  = 200

; A sweep of the eight strobes takes about 1.1 ms: a chase step every 64.
STEPSWP = 64

CA2LOW  = $34
CA2HIGH = $3C
PORT    = $04

        * = $C000

reset   lds     #$07FF
        ldx     #$0010
.clr    clr     0,x
        inx
        cpx     #$0040
        bne     .clr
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
        clr     PIA3CA
        ldaa    #$FF
        staa    PIA3A
        ldaa    #CA2LOW
        staa    PIA3CA
        clr     PIA3CB
        clr     PIA3B
        ldaa    #PORT
        staa    PIA3CB
        clr     PIA4CA
        ldaa    #$FF
        staa    PIA4A
        ldaa    #CA2HIGH
        staa    PIA4CA
        clr     PIA4CB
        clr     PIA4B
        ldaa    #PORT
        staa    PIA4CB
; Timer 1 makes the tone: latch 499, a 1 kHz square, output off until a coin.
        ldaa    #$01
        staa    PTMCR2
        ldaa    #$01
        staa    PTMT1H
        ldaa    #$F3
        staa    PTMT1L
        ldaa    #$02
        staa    PTMCR13
        ldx     #insert
        jsr     show

main    clr     STROBE
sweep   clr     PIA2B           ; no lamp data while the strobe moves
        jsr     select
        ldaa    PIA1A
        ldab    STROBE
        bne     .notin
        anda    #$04
        staa    STARTIN
.notin  ldx     #LAMPS
        cmpb    #2
        bcc     .dark
        tstb
        beq     .s0
        inx
.s0     ldaa    0,x
        bra     .lamps
.dark   clra
.lamps  staa    PIA2B
        inc     STROBE
        ldaa    STROBE
        cmpa    #8
        bne     sweep
        jsr     game
        bra     main

; Once a sweep: coins, the start button, the chase and the tone.
game    inc     TICK
        ldaa    PIA4B
        beq     .nocoin
        tst     COINWAS
        bne     .nocoin
        ldab    CREDIT
        cmpb    #9
        beq     .nocoin
        inc     CREDIT
        psha
        ldaa    #$01            ; the coins-in meter
        jsr     meton
        ldab    #60
        stab    BEEP
        ldx     #$01F3          ; latch 499: 1 MHz / (2 x 500) = 1 kHz
        jsr     tone
        ldx     TEXT            ; the new credit, under the chase's message
        tst     SPIN
        bne     .shown
        ldx     #press
.shown  jsr     show
        pula
.nocoin staa    COINWAS
        tst     MHOLD
        beq     .beep
        dec     MHOLD
        bne     .beep
        clr     METER           ; the pulse's end: meters and payout off
        clr     PIA2A
        clr     PIA1B
.beep   tst     BEEP
        beq     .start
        dec     BEEP
        bne     .start
        ldab    #$02
        stab    PTMCR13
.start  ldaa    STARTIN         ; held or pressed, START plays a credit
        beq     .nostart
        tst     SPIN
        bne     .nostart
        tst     CREDIT
        beq     .nostart
        dec     CREDIT
        psha
        ldaa    #$02            ; the games meter
        jsr     meton
        pula
        ldab    DUE             ; 31 steps stop on the last lamp: a win
        bne     .pick
        ldab    #3
        stab    DUE
        ldab    #31
        bra     .steps
.pick   ldab    TICK            ; 24 to 30 steps: where it stops is chance
        andb    #$07
        cmpb    #$07
        bne     .short
        decb
.short  addb    #24
.steps  stab    SPIN
        dec     DUE
        ldab    #200            ; about 220 ms of a lower tone
        stab    BEEP
        ldx     #$02CF          ; latch 719: 1 MHz / (2 x 720) = 694 Hz
        jsr     tone
        ldab    #STEPSWP
        stab    STEPDIV
        ldab    #$01
        stab    LAMPS+1
        ldab    LAMPS
        andb    #$FB
        stab    LAMPS
        ldx     #spinning
        jsr     show
.nostart staa   STARTWAS
        tst     SPIN
        beq     .credit
        dec     STEPDIV
        bne     .credit
        ldaa    #STEPSWP
        staa    STEPDIV
        ldaa    LAMPS+1
        asla
        bcc     .keep
        ldaa    #$01
.keep   staa    LAMPS+1
        dec     SPIN
        bne     .credit
        ldaa    LAMPS+1         ; the chase stops where it stands: the last
        bpl     .lose           ; lamp wins
        ldaa    LAMPS
        oraa    #$04
        staa    LAMPS
        ldaa    #$04            ; the coins-paid meter, and a coin paid
        jsr     meton
        ldaa    #$01
        staa    PIA1B
        ldx     #winner
        bra     .result
.lose   ldx     #again
.result jsr     show
.credit ldaa    LAMPS
        anda    #$FC
        tst     CREDIT
        beq     .none
        oraa    #$03
.none   staa    LAMPS
        rts

; Drives meter bits A, with those already on, for the next METSWP sweeps.
meton   oraa    METER
        staa    METER
        staa    PIA2A
        ldab    #METSWP
        stab    MHOLD
        rts

; Timer 1 loaded with the latch in X and its output on: the tone sounds.
tone    stx     TONEL
        ldab    TONEL
        stab    PTMT1H
        ldab    TONEL+1
        stab    PTMT1L
        ldab    #$82
        stab    PTMCR13
        rts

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

; Shows the text at X, up to its 0, and the credit digit after it: a reset
; clears the display and puts the cursor at the left, then each character
; goes out bit by bit. A point takes no place of its own, so a text fills
; 15 places whatever points it holds.
show    stx     TEXT
        clr     PIA4A
        ldaa    #$08
        staa    PIA4A
.next   ldaa    0,x
        beq     .last
        jsr     sendch
        inx
        bra     .next
.last   ldaa    CREDIT
        adda    #'0'
        jmp     sendch

; The character in A, six-bit code, most significant bit first: the display
; takes the data bit (5) on a falling clock (4); bit 3 keeps it out of reset.
sendch  anda    #$3F
        staa    CHAR
        ldab    #8
        stab    BITS
.bit    ldaa    #$18
        asl     CHAR
        bcc     .low
        oraa    #$20
.low    staa    PIA4A
        anda    #$2F
        staa    PIA4A
        dec     BITS
        bne     .bit
        rts

insert  asc     "  INSERT COIN  "
        db      0
press   asc     "  PRESS START  "
        db      0
spinning asc    "  GOOD LUCK...    "
        db      0
winner  asc     "   WINNER !!   "
        db      0
again   asc     "   TRY AGAIN   "
        db      0

        * = $FFF8
        dw      reset, reset, reset, reset
