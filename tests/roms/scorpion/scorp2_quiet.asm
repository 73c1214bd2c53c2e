; Scorpion 2 program that works the loop's timing edges, 16 KB ending at
; $FFFF: it sets the display's flash rate, reads the coin input and the
; status port, steps a reel once, waits in SYNC and in CWAI, and
; masks both interrupts while it pulses a meter, so the timer's request and
; the meter's FIRQ stand masked until it unmasks them. Every other timer
; interrupt goes unacknowledged and is taken again at once.
COINS   EQU     $0200           ; the coin input as last read
STATUS  EQU     $0201           ; the status port as last read
COUNT   EQU     $0202           ; main loop turns (word)
IRQCNT  EQU     $0204           ; timer interrupts taken (word)
FIRQCNT EQU     $0206           ; FIRQs taken

        ORG     $C000
START   LDS     #$1F00
        LDA     #$01
        STA     $2900           ; display reset line high
        LDA     #$C5            ; flash rate 5
        STA     $2800
        LDA     #$01
        STA     $2328           ; lamp columns enabled
        STA     $2329           ; timer interrupt enabled
        ANDCC   #$AF            ; I and F clear

MAIN    LDA     $3FFF
        STA     COINS
        LDA     $2000
        STA     STATUS
        LDX     COUNT
        LEAX    1,X
        STX     COUNT
        TFR     X,D
        TSTB
        BNE     MAIN1
        CMPA    #$01
        BNE     MAIN1
        STA     $2000           ; once, at turn 256: reel 1 steps
MAIN1   ANDB    #$3F
        CMPB    #$10
        BNE     MAIN2
        SYNC                    ; every 64th turn: wait for a line
MAIN2   CMPB    #$30
        BNE     MAIN3
        CWAI    #$AF            ; every 64th turn: wait with the state stacked
MAIN3   ORCC    #$50            ; both interrupts masked for a while
        ANDB    #$01
        STB     $2333           ; meter 0 follows the turn's low bit
        LDB     #40
SPIN    DECB
        BNE     SPIN
        ANDCC   #$AF
        STA     $2300           ; lamp column 0
        BRA     MAIN

IRQ     LDX     IRQCNT
        LEAX    1,X
        STX     IRQCNT
        TFR     X,D
        BITB    #$01
        BEQ     IRQ1
        STA     $8000           ; acknowledge, feed the watchdog
IRQ1    RTI

FIRQ    INC     FIRQCNT
        RTI

        ORG     $FFF6
        FDB     FIRQ
        FDB     IRQ
        FDB     START
        FDB     START
        FDB     START
