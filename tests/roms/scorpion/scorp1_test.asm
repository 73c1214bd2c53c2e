; Scorpion 1 test program, 16 KB ending at $FFFF:
;   - opens the write guard of the two reel ports and the meter port
;   - sends "ORVEX SCORP1" to the alphanumeric display bit by bit (bit 5
;     enable, bit 6 the data bit inverted, bit 7 the clock; a bit is taken
;     when the clock falls), cursor 15 counting down
;   - latches OKI sample 5 and starts it (ST high, then low)
;   - lamps: strobe 0 of bank A gets $FF through the first latch's port,
;     strobe 1 gets $0F through the second latch's port
;   - pulses meter 0 (a FIRQ) and takes the timer IRQ, counting both
;   - copies switch column 0 (the coin inputs) into COLUMN0, over and over
IRQCNT  EQU     $0100           ; timer interrupts taken (word)
FIRQCNT EQU     $0102
COLUMN0 EQU     $0103
BITS    EQU     $0104

        ORG     $C000
START   LDS     #$1F00
        LDA     #$46
        STA     $2200           ; opens reels 0 and 1
        LDA     #$42
        STA     $2000           ; opens reels 2 and 3
        CLR     $2600           ; swallowed: opens the meters

        LDA     #$9F            ; cursor 15
        BSR     SEND
        LDA     #$A1            ; mode 1: count down
        BSR     SEND
        LDX     #TEXT
TEXTLP  LDA     ,X+
        BEQ     OKI
        BSR     SEND
        BRA     TEXTLP

OKI     LDA     #$05
        STA     $3800           ; sample 5 latched
        LDA     #$01
        STA     $3801           ; ST high
        CLR     $3801           ; ST low: the sample starts

        LDA     #$08
        STA     $2A00           ; first latch: column 0, lamps enabled
        STA     $3408           ; second latch: cell pair 0, lamps enabled
        LDA     #$FF
        STA     $2A01           ; bank A cell 0
        LDA     #$0F
        STA     $3409           ; bank A cell 1

        ANDCC   #$AF            ; first: a request met by a mask is lost here
        LDA     #$01
        STA     $2600           ; meter 0 on: FIRQ
        CLR     $2A00           ; column 0 selected, lamp writes off

MAIN    LDA     $2A00
        STA     COLUMN0
        BRA     MAIN

IRQ     LDX     IRQCNT
        LEAX    1,X
        STX     IRQCNT
        CMPX    #60
        BNE     IRQ1
        CLR     $2600           ; meter 0 off
IRQ1    STA     $8000           ; acknowledge, feed the watchdog
        RTI

FIRQ    INC     FIRQCNT
        RTI

; A = the byte, first bit the most significant.
SEND    LDB     #8
        STB     BITS
SEND1   LSLA
        PSHS    A
        LDA     #$A0            ; enabled, clock high, data line low (a 1)
        BCS     SEND2
        ORA     #$40            ; data line high: a 0
SEND2   STA     $2400
        ANDA    #$7F            ; the clock falls: the bit is taken
        STA     $2400
        PULS    A
        DEC     BITS
        BNE     SEND1
        RTS

TEXT    FCC     /ORVEX SCORP1/
        FCB     0

        ORG     $FFF6
        FDB     FIRQ
        FDB     IRQ
        FDB     START
        FDB     START
        FDB     START
