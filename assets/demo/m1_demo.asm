; The Orvex M1 demo game, for our M1 board (a 32 KB ROM ending at $FFFF).
; A coin gives a credit; START with credit takes one and runs a lamp chase
; along the eight lamps of column 1, which stops on one of them and ends on
; a win (the first lamp) or not, playing a note on the YM2413 while it
; runs; START also plays the sound ROM's bell on the OKI MSM6376. The display says what to do.
; The first game and every third after it win, and a win pays a coin.
;
; Lamps (column x 8 + bit): 0 START, 1 CREDIT, 2 WIN, 8-15 the chase.
; Meters (the AY-3-8912's port A): 0 counts the coins, 1 the games, 2 the
; coins paid. Payout: output 0 of the PIA's port B.
; Switches: 24 START (column 3, bit 0: sensor row 1). Coins: sensor row 7.

CREDIT  EQU     $0100
COINWAS EQU     $0101
STARTWAS EQU    $0102
SPIN    EQU     $0103           ; chase steps left
CHASE   EQU     $0104           ; chase lamp 0-7
TICK    EQU     $0105           ; NMIs, free running
WIN     EQU     $0106           ; 1 after a winning chase
DONE    EQU     $0107           ; set by the NMI when a chase ends
METER   EQU     $0108           ; the meter bits driven
METEND  EQU     $0109           ; TICK at which the meter pulse ends
DUE     EQU     $010A           ; games until the next win, 0 for this one
STACK   EQU     $1F00

KEYS0   EQU     $2030
PSG     EQU     $2090           ; the AY-3-8912: data, then its address
PIA     EQU     $20A0
LATCH   EQU     $20C0
YMREG   EQU     $2400
YMDATA  EQU     $2401
OKICH2  EQU     $2406           ; a read sets CH2
OKIST   EQU     $2420           ; the sample number, ST in bit 7

        ORG     $8000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0110
        BNE     CLRRAM
        LDA     #1
        STA     LATCH+4         ; PSU relay: lamps on
        CLR     PIA+1           ; PIA port A: outputs, then data
        LDA     #$FF
        STA     PIA
        LDA     #$04
        STA     PIA+1
        CLR     PIA+3           ; port B, the payout outputs, likewise
        LDA     #$FF
        STA     PIA+2
        LDA     #$04
        STA     PIA+3
        CLR     PIA+2
        LDX     #MSGIN
        JSR     SHOW
        LDA     #1
        STA     LATCH+2         ; the flip timer's NMI
        ANDCC   #$EF

MAIN    STA     LATCH+5         ; watchdog
; Coins: any low bit of sensor row 7.
        LDA     #$47
        STA     KEYS0+1
        LDA     KEYS0
        CLRB
        CMPA    #$FF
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
; START: bit 0 of sensor row 1, low while pressed.
        LDA     #$41
        STA     KEYS0+1
        LDA     KEYS0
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
        LDX     #YMSPIN
        JSR     YM
        LDA     #1              ; the sound ROM's bell
        JSR     OKI
STDONE
; A meter pulse ends once its ticks have passed.
        TST     METER
        BEQ     METDONE
        LDA     TICK
        SUBA    METEND
        BMI     METDONE
        CLR     METER
        JSR     METOUT
        CLR     PIA+2           ; the payout output too
METDONE
; The end of a chase.
        TST     DONE
        BEQ     LAMPS
        CLR     DONE
        LDX     #MSGLOSE
        TST     WIN
        BEQ     SHOWEND
        LDA     #$01            ; a coin paid from output 0
        STA     PIA+2
        LDA     #$04            ; and counted on the coins-paid meter
        JSR     METON
        LDX     #MSGWIN
SHOWEND JSR     SHOW
        LDX     #YMOFF
        JSR     YM
; Lamps: column 0 START, CREDIT, WIN; column 1 the chase.
LAMPS   CLRA
        TST     CREDIT
        BEQ     NOCRED
        ORA     #$03
NOCRED  TST     WIN
        BEQ     NOWIN
        ORA     #$04
NOWIN   LDX     #BITS
        LDB     CHASE
        LDB     B,X
        PSHS    B
        BSR     SWAP
        LDB     #$90            ; write display RAM from entry 0
        STB     KEYS0+1
        STA     KEYS0
        PULS    A
        BSR     SWAP
        STA     KEYS0
        JMP     MAIN

; Register and value pairs at X for the YM2413, ended by $FF.
YM      LDA     ,X+
        CMPA    #$FF
        BEQ     YMDONE
        STA     YMREG
        LDA     ,X+
        STA     YMDATA
        BRA     YM
YMDONE  RTS

; Plays sample A of the sound ROM on the OKI MSM6376's channel 1: CH2 high
; (a read), then the sample number with ST low, high and low again.
OKI     TST     OKICH2
        STA     OKIST
        ORA     #$80
        STA     OKIST
        ANDA    #$7F
        STA     OKIST
        RTS

; A: the lamp byte, nibbles swapped as the 8279 holds it.
SWAP    PSHS    B
        TFR     A,B
        LSRA
        LSRA
        LSRA
        LSRA
        LSLB
        LSLB
        LSLB
        LSLB
        PSHS    B
        ORA     ,S+
        PULS    B,PC

; Shows the 16 characters at X from position 0: command $AF puts the
; cursor at 0, then each character is sent most significant bit first.
SHOW    LDA     #$AF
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

; Sends A: bit 6 high keeps the display out of reset, bit 5 is the clock
; and bit 4 the data; a bit is taken on the clock's fall.
SEND    LDB     #8
SBIT    PSHS    B
        TFR     A,B
        ANDB    #$80
        LSRB
        LSRB
        LSRB
        ORB     #$60
        STB     PIA
        ANDB    #$DF
        STB     PIA
        LSLA
        PULS    B
        DECB
        BNE     SBIT
        RTS

; 100 a second: the chase steps every fourth.
NMI     INC     TICK
        TST     SPIN
        BEQ     NMIDONE
        LDA     TICK
        ANDA    #3
        BNE     NMIDONE
        LDA     CHASE
        INCA
        ANDA    #7
        STA     CHASE
        DEC     SPIN
        BNE     NMIDONE
        CLR     WIN
        TST     CHASE
        BNE     ENDED
        INC     WIN
ENDED   INC     DONE
NMIDONE RTI

NOINT   RTI

; Drives meter bits A, with those already on, for the next 5 NMIs (50 ms).
METON   ORA     METER
        STA     METER
        BSR     METOUT
        LDA     TICK
        ADDA    #5
        STA     METEND
        RTS

; The meters hang on the AY-3-8912's port A: port A an output (register 7
; bit 6, the tones and noise off), then the bits in register 14.
METOUT  LDB     #7
        STB     PSG+1
        LDB     #$7F
        STB     PSG
        LDB     #14
        STB     PSG+1
        LDB     METER
        STB     PSG
        RTS
BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80
MSGIN   FCC     "ORVEX M1 DEMO   "
MSGSTART FCC    "PRESS START     "
MSGLUCK FCC     "GOOD LUCK       "
MSGWIN  FCC     "WINNER          "
MSGLOSE FCC     "TRY AGAIN       "
; The YM2413's channel 0 while a chase runs: the organ at full volume,
; block 4, F-number 290: 3579545 / 72 x 290 / 2^15 = 440 Hz.
YMSPIN  FCB     $30,$80,$10,$22,$20,$19,$FF
YMOFF   FCB     $20,$09,$FF

        ORG     $FFF2
        FDB     NOINT           ; SWI3
        FDB     NOINT           ; SWI2
        FDB     NOINT           ; FIRQ
        FDB     NOINT           ; IRQ
        FDB     NOINT           ; SWI
        FDB     NMI
        FDB     START
