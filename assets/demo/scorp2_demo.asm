; The Orvex Scorpion 2 demo game, a 16 KB ROM ending at $FFFF, assembled by
; orvex-asm6809. A coin gives a credit; START with credit takes one and runs
; a lamp chase along the eight lamps of strobe 1, which stops on one of
; them and ends on a win or not. The alphanumeric display says what to do
; and shows the credit.
;
; Lamps (strobe x 8 + bit, bank A): 0 START, 1 CREDIT, 2 WIN, 3 COIN,
; 8-15 the chase. Switch 16 (column 2, bit 0) is START; the coins arrive at
; $3FFF. The timer interrupt (every 2000 cycles) counts TICKS and is
; acknowledged by a write at $8000, which also feeds the watchdog.
TICKS   EQU     $0100           ; timer interrupts (word)
CREDIT  EQU     $0102
COINWAS EQU     $0103
STARTWAS EQU    $0104
SPIN    EQU     $0105           ; chase steps left
CHASE   EQU     $0106           ; the chase lamp lit, 0-7
WIN     EQU     $0107
NEXT    EQU     $0108           ; TICKS value of the next chase step (word)
SHOWN   EQU     $010A           ; credit last shown, $FF forces a refresh

        ORG     $C000
START   LDS     #$1F00
        CLR     CREDIT
        CLR     COINWAS
        CLR     STARTWAS
        CLR     SPIN
        CLR     CHASE
        CLR     WIN
        LDA     #$FF
        STA     SHOWN
        CLR     $2900           ; the display controller reset
        LDA     #$01
        STA     $2900
        STA     $2328           ; lamp columns enabled
        STA     $2329           ; timer interrupt enabled
        ANDCC   #$EF

MAIN    JSR     COIN
        JSR     PLAY
        JSR     LAMPS
        JSR     SHOW
        BRA     MAIN

; A coin's first sight gives a credit.
COIN    LDA     $3FFF
        BEQ     COIN1
        TST     COINWAS
        BNE     COIN2
        LDA     CREDIT
        CMPA    #9
        BHS     COIN1A
        INC     CREDIT
COIN1A  LDA     #$01
        STA     COINWAS
        RTS
COIN1   CLR     COINWAS
COIN2   RTS

; START with credit and no chase running starts one; a running chase
; steps every 60 ticks.
PLAY    TST     SPIN
        BNE     PLAY2
        LDA     $2302           ; switch column 2
        ANDA    #$01
        BEQ     PLAY1
        TST     STARTWAS
        BNE     PLAY0
        TST     CREDIT
        BEQ     PLAY0
        DEC     CREDIT
        CLR     WIN
        LDB     $3C00           ; a random byte: the chase's length
        ANDB    #$0F
        ADDB    #$10
        STB     SPIN
        LDD     TICKS
        STD     NEXT
PLAY0   LDA     #$01
        STA     STARTWAS
        RTS
PLAY1   CLR     STARTWAS
        RTS
PLAY2   LDD     TICKS
        SUBD    NEXT
        BMI     PLAY3
        LDD     NEXT
        ADDD    #60
        STD     NEXT
        LDA     CHASE
        INCA
        ANDA    #$07
        STA     CHASE
        DEC     SPIN
        BNE     PLAY3
        CMPA    #$03            ; the chase stopping on lamp 11 wins
        BNE     PLAY3
        LDA     #$01
        STA     WIN
PLAY3   RTS

; Strobe 0: START while a credit waits, CREDIT while any, WIN, COIN while
; a coin is seen; strobe 1: the chase lamp.
LAMPS   CLRB
        TST     CREDIT
        BEQ     LAMPS1
        ORB     #$03
LAMPS1  TST     WIN
        BEQ     LAMPS2
        ORB     #$04
LAMPS2  TST     COINWAS
        BEQ     LAMPS3
        ORB     #$08
LAMPS3  STB     $2300
        LDX     #BITS
        LDB     CHASE
        LDA     B,X
        TST     SPIN
        BNE     LAMPS4
        TST     WIN
        BNE     LAMPS4
        CLRA
LAMPS4  STA     $2301
        RTS
BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80

; The display: cursor 15, counting down, the message and the credit digit.
SHOW    LDA     CREDIT
        CMPA    SHOWN
        BEQ     SHOW3
        STA     SHOWN
        LDA     #$9F
        STA     $2800
        LDA     #$A1
        STA     $2800
        LDX     #INSERT
        TST     CREDIT
        BEQ     SHOW1
        LDX     #PRESS
SHOW1   LDA     ,X+
        BEQ     SHOW2
        STA     $2800
        BRA     SHOW1
SHOW2   LDA     CREDIT
        ADDA    #$30
        STA     $2800
SHOW3   RTS

INSERT  FCC     /INSERT COIN    /
        FCB     0
PRESS   FCC     /PRESS START    /
        FCB     0

IRQ     LDX     TICKS
        LEAX    1,X
        STX     TICKS
        STA     $8000           ; acknowledge, feed the watchdog
        RTI

NOINT   RTI

        ORG     $FFF6
        FDB     NOINT
        FDB     IRQ
        FDB     NOINT
        FDB     NOINT
        FDB     START
