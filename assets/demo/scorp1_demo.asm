; The Orvex Scorpion 1 demo game, a 16 KB ROM ending at $FFFF, assembled by
; orvex-asm6809. A coin gives a credit and clicks the Cash In meter; START
; (held or pressed) with credit takes one, clicks the games meter, sounds a
; tone on the AY-3-8912 and runs a lamp chase along the eight lamps of
; strobe 1, which stops on one of them; a stop on lamp 11 wins, pays a coin
; and sounds a higher tone. The alphanumeric display says what to do and
; shows the credit.
;
; Lamps (strobe x 8 + bit): 0 START, 1 CREDIT, 2 WIN, 8-15 the chase. Switch 16 (column 2, bit 0) is START; the coins read in the low
; five bits of column 0. Meter 0 counts coins, meter 1 games, meter 2
; wins; payout output 0 pays a win. The timer interrupt (every 2000 cycles, 1 ms)
; counts TICKS and is acknowledged by a write at $8000, which also feeds
; the watchdog.
TICKS   EQU     $0100           ; timer interrupts (word)
CREDIT  EQU     $0102
COINWAS EQU     $0103
SPIN    EQU     $0105           ; chase steps left
CHASE   EQU     $0106           ; the chase lamp lit, 0-7
WIN     EQU     $0107
NEXT    EQU     $0108           ; TICKS value of the next chase step (word)
SHOWN   EQU     $010A           ; credit last shown, $FF forces a refresh
METER   EQU     $010B           ; the meter byte while it is held
PAY     EQU     $010C           ; the payout byte while it is held
HOLD    EQU     $010D           ; TICKS value that ends the pulse (word)
SOUND   EQU     $010F           ; TICKS value that ends the tone (word)
TONE    EQU     $0111           ; 1 while a tone sounds
SHOWNX  EQU     $0112           ; the message last shown (word)

MUX1    EQU     $2A00           ; switch column select, lamp strobe 0-7
LAMPSA  EQU     $2A01
MUX2    EQU     $3408
LAMPSAO EQU     $3409           ; the odd strobe of MUX1's pair
ALPHA   EQU     $2400
METERS  EQU     $2600
PAYOUT  EQU     $2800
AYDATA  EQU     $3001
AYADDR  EQU     $3201
RANDOM  EQU     $3A98

        ORG     $C000
START   LDS     #$1F00
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0120
        BNE     CLRRAM
        CLR     METERS          ; the board takes the first meter write as its own
        CLR     METERS
        CLR     PAYOUT
        LDA     #$08            ; lamp strobes enabled
        STA     MUX2
        LDX     #SILENT
        JSR     AY
        CLR     ALPHA           ; the display's reset line low, then high
        LDA     #$20
        STA     ALPHA
        ANDCC   #$EF

MAIN    JSR     COIN
        JSR     PLAY
        JSR     PULSES
        JSR     LAMPS
        JSR     SHOW
        BRA     MAIN

; A coin's first sight gives a credit and a Cash In pulse.
COIN    LDA     #$08
        STA     MUX1
        LDA     MUX1
        ANDA    #$1F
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

; START with credit and no chase running starts one; a running chase
; steps every 60 ticks.
PLAY    TST     SPIN
        BNE     PLAY2
        LDA     #$0A            ; switch column 2
        STA     MUX1
        LDA     MUX1
        ANDA    #$01
        BEQ     PLAY0
        TST     CREDIT
        BEQ     PLAY0
        TST     METER           ; the last pulse first
        BNE     PLAY0
        DEC     CREDIT
        CLR     WIN
        LDA     #$02            ; the games meter
        JSR     PULSE
        LDX     #SPINTONE
        JSR     SOUNDON
        LDB     RANDOM          ; a random byte: the chase's length
        ANDB    #$0F
        ADDB    #$10
        STB     SPIN
        LDD     TICKS
        STD     NEXT
PLAY0   RTS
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
        STA     PAY
        STA     PAYOUT
        LDA     #$04            ; the paid-out meter
        JSR     PULSE
        LDX     #WINTONE
        JSR     SOUNDON
PLAY3   RTS

; Holds meter byte A for 80 ticks.
PULSE   STA     METER
        STA     METERS
        LDD     TICKS
        ADDD    #80
        STD     HOLD
        RTS

; Sounds the AY registers at X for 400 ticks.
SOUNDON JSR     AY
        LDA     #$01
        STA     TONE
        LDD     TICKS
        ADDD    #400
        STD     SOUND
        RTS

; Ends the meter and payout pulses and the tone when their time is up.
PULSES  TST     METER
        BEQ     PULSES1
        LDD     TICKS
        SUBD    HOLD
        BMI     PULSES1
        CLR     METER
        CLR     METERS
        TST     PAY
        BEQ     PULSES1
        CLR     PAY
        CLR     PAYOUT
PULSES1 TST     TONE
        BEQ     PULSES2
        LDD     TICKS
        SUBD    SOUND
        BMI     PULSES2
        CLR     TONE
        LDX     #SILENT
        JSR     AY
PULSES2 RTS

; Register and value pairs at X, ended by $FF.
AY      LDA     ,X+
        CMPA    #$FF
        BEQ     AY1
        STA     AYADDR
        LDA     ,X+
        STA     AYDATA
        BRA     AY
AY1     RTS

; Strobe 0: START while a credit waits, CREDIT while any, WIN; strobe 1:
; the chase lamp.
LAMPS   CLRB
        TST     CREDIT
        BEQ     LAMPS1
        ORB     #$03
LAMPS1  TST     WIN
        BEQ     LAMPS3
        ORB     #$04
LAMPS3  LDA     #$08
        STA     MUX1
        STB     LAMPSA
        LDX     #BITS
        LDB     CHASE
        LDA     B,X
        TST     SPIN
        BNE     LAMPS4
        TST     WIN
        BNE     LAMPS4
        CLRA
LAMPS4  STA     LAMPSAO
        RTS
BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80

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
        JSR     SEND
        LDA     #$A1
        JSR     SEND
SHOW1   LDA     ,X+
        BEQ     SHOW2
        JSR     SEND
        BRA     SHOW1
SHOW2   LDA     CREDIT
        ADDA    #$30
        JSR     SEND
SHOW3   RTS

; Shifts A into the display, highest bit first: each bit is a write with
; the clock (bit 7) high and then low, the data inverted on bit 6 and the
; reset line (bit 5) high.
SEND    LDB     #8
        PSHS    B
SEND1   LDB     #$A0
        ASLA
        BCS     SEND2
        ORB     #$40
SEND2   STB     ALPHA
        ANDB    #$7F
        STB     ALPHA
        DEC     ,S
        BNE     SEND1
        PULS    B,PC

INSERT  FCC     /INSERT COIN    /
        FCB     0
PRESS   FCC     /PRESS START    /
        FCB     0
LUCK    FCC     /GOOD LUCK      /
        FCB     0
WINNER  FCC     /WINNER         /
        FCB     0
; Channel A alone at full volume: 2 MHz / (16 x 180) = 694 Hz for a spin,
; 2 MHz / (16 x 90) = 1389 Hz for a win.
SPINTONE FCB    0,180,1,0,7,$3E,8,$0F,$FF
WINTONE FCB     0,90,1,0,7,$3E,8,$0F,$FF
SILENT  FCB     8,0,7,$3F,$FF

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
