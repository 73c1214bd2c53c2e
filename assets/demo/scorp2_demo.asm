; The Orvex Scorpion 2 demo game, a 16 KB ROM ending at $FFFF, assembled by
; orvex-asm6809. A coin gives a credit and clicks the Cash In meter; START
; (held or pressed) with credit takes one, clicks the games meter and runs
; a lamp chase along the eight lamps of strobe 1, which stops on one of
; them. The first game and every third after it stop on lamp 11 and win:
; WIN lights, payout output 0 pays a coin and the paid-out meter counts it.
; The display (the dot-matrix board's when one is fitted) says what to do
; and shows the credit.
;
; Lamps (strobe x 8 + bit, bank A): 0 START, 1 CREDIT, 2 WIN, 3 COIN,
; 8-15 the chase. Switch 16 (column 2, bit 0) is START; the coins arrive at
; $3FFF. Meter 0 counts coins, meter 1 games, meter 2 coins paid. START
; plays the sound ROM's bell on the YMZ280B's channel 0, a win its chord.
; The timer interrupt (every 2000 cycles, 1 ms) counts TICKS and is
; acknowledged by a write at $8000, which also feeds the watchdog.
TICKS   EQU     $0100           ; timer interrupts (word)
CREDIT  EQU     $0102
COINWAS EQU     $0103
SPIN    EQU     $0105           ; chase steps left
CHASE   EQU     $0106           ; the chase lamp lit, 0-7
WIN     EQU     $0107
NEXT    EQU     $0108           ; TICKS value of the next chase step (word)
SHOWN   EQU     $010A           ; credit last shown
SHOWNX  EQU     $010B           ; the message last shown (word)
METER   EQU     $010D           ; the meter bits held
HOLD    EQU     $010E           ; TICKS value that ends the pulses (word)
DUE     EQU     $0110           ; games until the next win, 0 for this one
REST    EQU     $0111           ; 1 while the last chase's end shows

LAMPSA  EQU     $2300           ; bank A, strobe 0; strobe 1 at $2301
SWITCH2 EQU     $2302           ; switch column 2
PAYOUT  EQU     $2330
METERS  EQU     $2333
ALPHA   EQU     $2800
RANDOM  EQU     $3C00
COINS   EQU     $3FFF

        ORG     $C000
START   LDS     #$1F00
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0120
        BNE     CLRRAM
        CLR     METERS
        CLR     PAYOUT
        CLR     $2900           ; the display controller reset
        LDA     #$01
        STA     $2900
        STA     $2328           ; lamp columns enabled
        STA     $2329           ; timer interrupt enabled
        LDA     #$FF            ; the YMZ280B's key-on enabled
        LDB     #$80
        JSR     YMZ
        ANDCC   #$EF

MAIN    JSR     COIN
        JSR     PLAY
        JSR     PULSES
        JSR     LAMPS
        JSR     SHOW
        BRA     MAIN

; A coin's first sight gives a credit and a Cash In pulse.
COIN    LDA     COINS
        BEQ     COIN1
        TST     COINWAS
        BNE     COIN2
        LDA     CREDIT
        CMPA    #9
        BHS     COIN1A
        INC     CREDIT
        LDA     #$01
        JSR     PULSE
COIN1A  LDA     #$01
        STA     COINWAS
        RTS
COIN1   CLR     COINWAS
COIN2   RTS

; START with credit and no chase running starts one, once the last chase's
; end has shown a while; a running chase steps every 60 ticks. A win stops
; the chase on lamp 11: the chase runs 16 steps and those that bring it
; there; the other games run 16-32 steps and stop elsewhere.
PLAY    TST     SPIN
        BNE     PLAY2
        TST     REST
        BEQ     PLAY0
        LDD     TICKS
        SUBD    NEXT
        BMI     PLAY1
        CLR     REST
PLAY0   LDA     SWITCH2         ; held or pressed, START plays while a
        ANDA    #$01            ; credit waits
        BEQ     PLAY1
        TST     CREDIT
        BEQ     PLAY1
        DEC     CREDIT
        CLR     WIN
        LDA     #$02            ; the games meter
        JSR     PULSE
        LDB     #$03
        SUBB    CHASE
        ANDB    #$07
        TST     DUE
        BNE     PICK
        LDA     #$03
        STA     DUE
        BRA     STEPS
PICK    LDB     RANDOM          ; a random byte: the chase's length
        ANDB    #$0F
        TFR     B,A
        ADDA    CHASE
        ANDA    #$07
        CMPA    #$03
        BNE     STEPS
        INCB
STEPS   ADDB    #$10
        STB     SPIN
        DEC     DUE
        LDD     TICKS
        STD     NEXT
        LDX     #BELL
        JSR     YMZSET
PLAY1   RTS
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
        LDD     NEXT            ; the end shows for a second
        ADDD    #940
        STD     NEXT
        LDA     #$01
        STA     REST
        LDA     CHASE
        CMPA    #$03            ; the chase stopping on lamp 11 wins
        BNE     PLAY3
        LDA     #$01
        STA     WIN
        STA     PAYOUT          ; a coin paid from output 0
        LDA     #$04            ; and counted on the paid-out meter
        JSR     PULSE
        LDX     #CHORD
        JSR     YMZSET
PLAY3   RTS

; Adds meter bit A to those held and holds them all for 80 ticks more.
PULSE   ORA     METER
        STA     METER
        STA     METERS
        LDD     TICKS
        ADDD    #80
        STD     HOLD
        RTS

; Ends the meter pulses and the payout when their time is up.
PULSES  TST     METER
        BEQ     PULSES1
        LDD     TICKS
        SUBD    HOLD
        BMI     PULSES1
        CLR     METER
        CLR     METERS
        CLR     PAYOUT
PULSES1 RTS

; Strobe 0: START while a credit waits, CREDIT while any, WIN, COIN while
; a coin is seen; strobe 1: the chase lamp, kept where the chase stopped
; while its end shows and after a win.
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
LAMPS3  STB     LAMPSA
        LDX     #BITS
        LDB     CHASE
        LDA     B,X
        TST     SPIN
        BNE     LAMPS4
        TST     REST
        BNE     LAMPS4
        TST     WIN
        BNE     LAMPS4
        CLRA
LAMPS4  STA     LAMPSA+1
        RTS
BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80

; Writes B to the YMZ280B's register A.
YMZ     STA     $30F0
        STB     $30F1
        RTS

; Plays the sample whose register and value pairs are at X (ended by $FF)
; on channel 0: key off first, so that the key-on starts it again.
YMZSET  LDA     #$01
        CLRB
        BSR     YMZ
YMZSET1 LDA     ,X+
        CMPA    #$FF
        BEQ     YMZSET2
        LDB     ,X+
        BSR     YMZ
        BRA     YMZSET1
YMZSET2 LDA     #$01            ; key on, no loop
        LDB     #$80
        BRA     YMZ

; The bell, sample 1 of the sound ROM (orvex-demogen writes it): bytes
; $000140-$0013FF, pitch 92: (92 + 1) x 44100 / 256 = 16 kHz; full level,
; centred.
BELL    FCB     $00,92,$02,$FF,$03,$08
        FCB     $20,$00,$40,$01,$60,$40
        FCB     $23,$00,$43,$14,$63,$00,$FF
; The chord, sample 2: bytes $001400-$002CFF.
CHORD   FCB     $00,92,$02,$FF,$03,$08
        FCB     $20,$00,$40,$14,$60,$00
        FCB     $23,$00,$43,$2D,$63,$00,$FF

; The display: what to do or how the game goes, and the credit digit,
; written again when either changes: cursor 15, counting down, then the
; characters.
SHOW    LDX     #INSERT
        TST     CREDIT
        BEQ     SHOW0
        LDX     #PRESS
SHOW0   TST     SPIN
        BEQ     SHOW0A
        LDX     #LUCK
SHOW0A  TST     WIN
        BEQ     SHOW0B
        LDX     #WINNER
SHOW0B  LDA     CREDIT
        CMPX    SHOWNX
        BNE     SHOW0C
        CMPA    SHOWN
        BEQ     SHOW3
SHOW0C  STX     SHOWNX
        STA     SHOWN
        LDA     #$9F
        STA     ALPHA
        LDA     #$A1
        STA     ALPHA
SHOW1   LDA     ,X+
        BEQ     SHOW2
        STA     ALPHA
        BRA     SHOW1
SHOW2   LDA     CREDIT
        ADDA    #$30
        STA     ALPHA
SHOW3   RTS

INSERT  FCC     /INSERT COIN    /
        FCB     0
PRESS   FCC     /PRESS START    /
        FCB     0
LUCK    FCC     /GOOD LUCK      /
        FCB     0
WINNER  FCC     /WINNER         /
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
