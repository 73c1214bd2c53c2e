; The Orvex System 85 demo game, for our System 85 board (a 32 KB ROM
; ending at $FFFF, scrambled by the build as the board's sockets are wired).
; A coin gives a credit; START with credit takes one and runs a lamp chase
; along the eight lamps of column 1, which stops on one of them and ends on
; a win (the first lamp) or not, sounding a tone on the AY-3-8912 while it
; runs. The display says what to do. The first game and every third after
; it win, and a win pays a coin.
;
; Lamps (column x 8 + bit): 0 START, 1 CREDIT, 2 WIN, 8-15 the chase.
; Meters: 0 counts the coins, 1 the games, 2 the coins paid. Payout: bit 0
; of the Triacs port.
; Switches: 8 START (row 1, bit 0). Coins: the low nibble of row 0.

CREDIT  EQU     $0100
COINWAS EQU     $0101
STARTWAS EQU    $0102
SPIN    EQU     $0103           ; chase steps left
CHASE   EQU     $0104           ; chase lamp 0-7
TICK    EQU     $0105           ; IRQs, free running
WIN     EQU     $0106           ; 1 after a winning chase
DONE    EQU     $0107           ; set by the IRQ when a chase ends
COL0    EQU     $0108           ; lamp column 0
COL1    EQU     $0109           ; lamp column 1
SLOW    EQU     $010A           ; IRQs toward the next chase step
METER   EQU     $010B           ; the meter bits driven
METEND  EQU     $010C           ; TICK at which the meter pulse ends
DUE     EQU     $010D           ; games until the next win, 0 for this one
STACK   EQU     $1F00

VFD     EQU     $2400
METERS  EQU     $2600
TRIACS  EQU     $2800
MUXDATA EQU     $2A00
MUXCTRL EQU     $2A01
PSGDATA EQU     $3000
PSGADDR EQU     $3200

        ORG     $8000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0110
        BNE     CLRRAM
        LDX     #MSGIN
        JSR     SHOW
        ANDCC   #$EF

MAIN
; Coins: a low bit in the low nibble of row 0.
        LDA     #$40
        STA     MUXCTRL
        LDA     MUXDATA
        ANDA    #$0F
        CLRB
        CMPA    #$0F
        BEQ     NOCOIN
        INCB
NOCOIN  CMPB    COINWAS
        BEQ     COINDONE
        STB     COINWAS
        TSTB
        BEQ     COINDONE
        LDA     CREDIT
        CMPA    #9
        BHS     COINDONE
        INC     CREDIT
        LDA     #$01            ; the coins-in meter
        JSR     METON
        TST     SPIN
        BNE     COINDONE
        LDX     #MSGSTART
        JSR     SHOW
COINDONE
; START: bit 0 of row 1, low while pressed.
        LDA     #$41
        STA     MUXCTRL
        LDA     MUXDATA
        CLRB
        BITA    #$01
        BNE     NOSTART
        INCB
; Held or pressed, START plays while a credit waits.
NOSTART STB     STARTWAS
        TSTB
        BEQ     STDONE
        TST     SPIN
        BNE     STDONE
        TST     DONE            ; the last chase's end is shown first
        BNE     STDONE
        TST     CREDIT
        BEQ     STDONE
        DEC     CREDIT
        CLR     WIN
        LDA     #$02            ; the games meter
        JSR     METON
        LDA     DUE             ; a win: the chase stops on lamp 0
        BNE     PICK
        LDA     #3
        STA     DUE
        LDA     CHASE
        NEGA
        ANDA    #7
        BRA     STEPS
PICK    LDA     TICK            ; else 24 to 40 steps, stopping elsewhere
        ANDA    #15
        TFR     A,B
        ADDB    CHASE
        ANDB    #7
        BNE     STEPS
        INCA
STEPS   ADDA    #24
        STA     SPIN
        DEC     DUE
        LDX     #MSGLUCK
        JSR     SHOW
        LDX     #PSGSPIN
        JSR     PSG
STDONE
; A meter pulse ends once its ticks have passed.
        TST     METER
        BEQ     METDONE
        LDA     TICK
        SUBA    METEND
        BMI     METDONE
        CLR     METER
        JSR     METOUT
        CLR     TRIACS          ; the payout output too
METDONE
        TST     DONE
        BEQ     LAMPS
        CLR     DONE
        LDX     #MSGLOSE
        TST     WIN
        BEQ     SHOWEND
        LDA     #$01            ; a coin paid from output 0
        STA     TRIACS
        LDA     #$04            ; and counted on the coins-paid meter
        JSR     METON
        LDX     #MSGWIN
SHOWEND JSR     SHOW
        LDX     #PSGOFF
        JSR     PSG
; Lamps: column 0 START, CREDIT, WIN; column 1 the chase. The IRQ writes
; them to the multiplexer.
LAMPS   CLRA
        TST     CREDIT
        BEQ     NOCRED
        ORA     #$03
NOCRED  TST     WIN
        BEQ     NOWIN
        ORA     #$04
NOWIN   STA     COL0
        LDX     #BITS
        LDB     CHASE
        LDA     B,X
        STA     COL1
        JMP     MAIN

; Shows the 16 characters at X from position 0 (command $80).
SHOW    LDA     #$80
        BSR     SEND
        LDB     #16
SHOWC   LDA     ,X+
        ANDA    #$3F
        PSHS    B
        BSR     SEND
        PULS    B
        DECB
        BNE     SHOWC
        RTS

; Sends A: bit 5 high keeps the display out of reset, bit 7 is the clock
; and bit 6 the inverted data; a bit is taken on the clock's fall.
SEND    LDB     #8
SBIT    PSHS    B
        LDB     #$E0
        TSTA
        BPL     SOUT
        LDB     #$A0
SOUT    STB     VFD
        ANDB    #$7F
        STB     VFD
        LSLA
        PULS    B
        DECB
        BNE     SBIT
        RTS

; 1000 a second: the next of the 16 lamp columns each time (the
; multiplexer's scan follows the column selected last), a chase step
; every 40th.
IRQ     STA     $4000           ; clears the status latch
        INC     TICK
        LDA     TICK
        ANDA    #15
        TFR     A,B
        ORA     #$80
        STA     MUXCTRL         ; select column B
        CLRA
        CMPB    #2
        BHS     COLOUT
        LDX     #COL0
        LDA     B,X
COLOUT  STA     MUXDATA
        TST     SPIN
        BEQ     IRQDONE
        INC     SLOW
        LDA     SLOW
        CMPA    #40
        BLO     IRQDONE
        CLR     SLOW
        LDA     CHASE
        INCA
        ANDA    #7
        STA     CHASE
        DEC     SPIN
        BNE     IRQDONE
        CLR     WIN
        TST     CHASE
        BNE     ENDED
        INC     WIN
ENDED   INC     DONE
IRQDONE RTI

NOINT   RTI

; Register and value pairs at X for the AY-3-8912, ended by $FF.
PSG     LDA     ,X+
        CMPA    #$FF
        BEQ     PSGDONE
        STA     PSGADDR
        LDA     ,X+
        STA     PSGDATA
        BRA     PSG
PSGDONE RTS

; Drives meter bits A, with those already on, for the next 100 IRQs (100
; ms). The board ages a pulse once every 1000 instructions, not cycles, and
; counts it at the eleventh: 11,000 instructions, about 40 ms of this
; program, so the pulse has time to spare.
METON   ORA     METER
        STA     METER
        BSR     METOUT
        LDA     TICK
        ADDA    #100
        STA     METEND
        RTS

METOUT  LDA     METER
        STA     METERS
        RTS
BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80
MSGIN   FCC     "ORVEX SYS85 DEMO"
MSGSTART FCC    "PRESS START     "
MSGLUCK FCC     "GOOD LUCK       "
MSGWIN  FCC     "WINNER          "
MSGLOSE FCC     "TRY AGAIN       "
; The AY-3-8912's channel A alone while a chase runs: 1 MHz / (16 x 90) =
; 694 Hz.
PSGSPIN FCB     0,90,1,0,7,$3E,8,$0F,$FF
PSGOFF  FCB     8,0,7,$3F,$FF

        ORG     $FFF2
        FDB     NOINT           ; SWI3
        FDB     NOINT           ; SWI2
        FDB     NOINT           ; FIRQ
        FDB     IRQ
        FDB     NOINT           ; SWI
        FDB     NOINT           ; NMI
        FDB     START
