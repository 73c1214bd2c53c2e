; Scorpion 2 test program, a 64 KB image assembled from $0000. It drives the
; board as a game does:
;   - reads the first byte of each of the four ROM pages through the paged
;     window at $6000 into PAGES
;   - resets the alphanumeric display and writes "ORVEX SCORP2" from the
;     left (cursor 15, counting down)
;   - enables the lamp columns and gives strobe s of bank A the byte
;     1 << (s AND 7), strobe 0 of bank B the byte $FF
;   - pulses meter 0 for 60 timer interrupts; the meter write raises a FIRQ
;   - takes the timer IRQ (enabled at $2329), counting it in IRQCNT and
;     acknowledging it with a write at $8000, which also feeds the watchdog
;   - copies the eight switch columns into SWCOLS, over and over
IRQCNT  EQU     $0100           ; timer interrupts taken (word)
FIRQCNT EQU     $0102           ; FIRQs taken
BOOTS   EQU     $0103           ; starts since power-on
PAGES   EQU     $0110           ; page markers 0-3
SWCOLS  EQU     $0120           ; switch columns 0-7

        ORG     $0000
        FCB     $A0             ; page 0
        ORG     $2000
        FCB     $A1             ; page 1
        ORG     $4000
        FCB     $A2             ; page 2
        ORG     $6000
        FCB     $A3             ; page 3

        ORG     $8000
START   LDS     #$1F00
        INC     BOOTS
        LDX     #PAGES
        CLRA
PAGE    STA     $2E00
        LDB     $6000
        STB     ,X+
        INCA
        CMPA    #4
        BNE     PAGE
        CLR     $2E00

        CLR     $2900           ; display reset line low: the controller resets
        LDA     #$01
        STA     $2900
        LDA     #$9F            ; cursor 15
        STA     $2800
        LDA     #$A1            ; mode 1: store and count down
        STA     $2800
        LDX     #TEXT
ALPHA   LDA     ,X+
        BEQ     LAMPS
        STA     $2800
        BRA     ALPHA

LAMPS   LDA     #$01
        STA     $2328           ; lamp columns enabled
        LDX     #$2300
LAMP    STA     ,X+
        LSLA
        BNE     LAMP1
        LDA     #$01
LAMP1   CMPX    #$2310
        BNE     LAMP
        LDA     #$FF
        STA     $2310

        LDA     #$01
        STA     $2333           ; meter 0 on; FIRQ requested
        STA     $2329           ; timer interrupt enabled
        ANDCC   #$AF            ; I and F clear

MAIN    LDX     #$2300
        LDY     #SWCOLS
SW      LDA     ,X+
        STA     ,Y+
        CMPX    #$2308
        BNE     SW
        BRA     MAIN

IRQ     LDX     IRQCNT
        LEAX    1,X
        STX     IRQCNT
        CMPX    #60
        BNE     IRQ1
        CLR     $2333           ; meter 0 off
IRQ1    STA     $8000           ; acknowledge, feed the watchdog
        RTI

FIRQ    INC     FIRQCNT
        RTI

TEXT    FCC     /ORVEX SCORP2/
        FCB     0

        ORG     $FFF6
        FDB     FIRQ
        FDB     IRQ
        FDB     START
        FDB     START
        FDB     START
