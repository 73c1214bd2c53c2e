; System 85 test program: a 32 KB image ending at $FFFF, RAM at
; $0000-$1FFF. The build scrambles it with orvex-scramble85, so it only boots
; through the board's descrambler.
;   - takes the 1000-cycle timer IRQ, counting it, keeping the status byte
;     it reads at $2E00 and clearing the latch with a write to the ROM area;
;     each IRQ also writes one lamp column: column c lights lamp 8c + (c AND 7)
;   - counts the FIRQs that nonzero meter-port writes raise
;   - copies the eight switch rows into RAM
;   - writes "85 TEST" to the display through the VFD port
;   - steps reels 1 and 2 continuously
;   - drives meter 0 and payout output 2 from the 100th to the 300th IRQ
;   - sounds a steady tone on the PSG's channel A (1 MHz / 16 / 244)

IRQCNT  EQU     $0100           ; IRQs taken (word)
FIRQCNT EQU     $0102           ; FIRQs taken (word)
LOOPS   EQU     $0104           ; main loop passes (word)
OUTST   EQU     $0106           ; 1 while the meter and payout are driven
REELIDX EQU     $0107
COLUMN  EQU     $0108           ; the next lamp column the IRQ writes
IRQSTAT EQU     $0109           ; $2E00 as the first IRQ read it
SWTAB   EQU     $0120           ; switch rows 0-7
STACK   EQU     $1F00

REELS12 EQU     $2200
VFD     EQU     $2400
METERS  EQU     $2600
TRIACS  EQU     $2800
MUXDATA EQU     $2A00
MUXCTRL EQU     $2A01
IRQSTS  EQU     $2E00
PSGDATA EQU     $3000
PSGREG  EQU     $3200

        ORG     $8000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0130
        BNE     CLRRAM
        LDA     #$FF
        STA     IRQSTAT
        LDX     #TONE           ; the PSG's channel A alone: a steady tone
TONEREG LDD     ,X++            ; A = register, B = value; ends at register $FF
        CMPA    #$FF
        BEQ     TONEEND
        STA     PSGREG
        STB     PSGDATA
        BRA     TONEREG
TONEEND
        BSR     ALPHA
        ANDCC   #$AF

MAIN    LDB     #$40            ; switch rows 0-7
        LDX     #SWTAB
SCAN    STB     MUXCTRL
        LDA     MUXDATA
        STA     ,X+
        INCB
        CMPB    #$48
        BNE     SCAN
        LDB     REELIDX         ; reels 1 and 2
        INCB
        ANDB    #7
        STB     REELIDX
        LDX     #COILS
        LDA     B,X
        STA     REELS12
        CLRB                    ; meter 0 and payout 2 while 100 <= IRQs < 300
        LDX     IRQCNT
        CMPX    #100
        BLO     SETOUT
        CMPX    #300
        BHS     SETOUT
        INCB
SETOUT  CMPB    OUTST
        BEQ     NEXT
        STB     OUTST
        STB     METERS
        LSLB
        LSLB
        STB     TRIACS
NEXT    LDD     LOOPS
        ADDD    #1
        STD     LOOPS
        BRA     MAIN

; Sends MESSAGE (ending in 0), most significant bit first: bit 5 high keeps
; the display out of reset, bit 7 is the clock and bit 6 the inverted data.
ALPHA   LDX     #MESSAGE
ACHR    LDA     ,X+
        BEQ     ADONE
        ANDA    #$3F
        LDB     #8
ABIT    PSHS    B
        LDB     #$E0            ; clock high, data 0 (bit 6 set)
        TSTA
        BPL     ASEND
        LDB     #$A0            ; data 1
ASEND   STB     VFD
        ANDB    #$7F            ; clock low
        STB     VFD
        LSLA
        PULS    B
        DECB
        BNE     ABIT
        BRA     ACHR
ADONE   RTS

IRQ     LDA     IRQSTS
        LDB     IRQSTAT
        CMPB    #$FF
        BNE     IRQ2
        STA     IRQSTAT
IRQ2    STA     $4000           ; a write to the ROM area clears the latch
        LDD     IRQCNT
        ADDD    #1
        STD     IRQCNT
        LDB     COLUMN
        TFR     B,A
        ORA     #$80
        STA     MUXCTRL         ; select column B
        ANDB    #7
        LDX     #BITS
        LDA     B,X
        STA     MUXDATA
        LDB     COLUMN
        INCB
        ANDB    #15
        STB     COLUMN
        RTI

FIRQ    PSHS    A,B
        LDD     FIRQCNT
        ADDD    #1
        STD     FIRQCNT
        PULS    A,B
        RTI

NOINT   RTI

BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80
COILS   FCB     $11,$55,$44,$66,$22,$AA,$88,$99
TONE    FCB     7,$3E,0,244,1,0,8,15,$FF,0
MESSAGE FCC     "TSET 58"
        FCB     0

        ORG     $FFF2
        FDB     NOINT           ; SWI3
        FDB     NOINT           ; SWI2
        FDB     FIRQ
        FDB     IRQ
        FDB     NOINT           ; SWI
        FDB     NOINT           ; NMI
        FDB     START
