; M1 test program, bank 0 of a 128 KB set (m1_bank1.asm is bank 1). It runs
; from $E000, which every bank shows, with RAM at $0000-$1FFF:
;   - reads the marker at $8000 in bank 0, selects bank 1 through the
;     latch's SRSEL bit, reads it again, and selects bank 0
;   - turns the PSU relay on and writes lamp columns through both 8279s:
;     column c of the first lights lamp 8c + (c AND 7), column 0 of the
;     second lamps 128-131
;   - counts the NMIs of the flip timer (latch Enable on), the DUART timer's
;     IRQs (every 10,000 cycles) and the sample chip's FIRQs (OKI NAR)
;   - copies the eight sensor rows of the switch scan into RAM
;   - writes "M1 TEST" to the alphanumeric display through the PIA
;   - steps reels 0 and 1 continuously
;   - drives meter 0 (PSG port A bit 0) and payout output 2 (PIA port B
;   bit 2) from the 10th to the 30th NMI
;   - kicks the watchdog every pass
;   - sounds a steady tone on the PSG's channel A

NMICNT  EQU     $0100           ; NMIs taken (word)
IRQCNT  EQU     $0102           ; DUART IRQs taken (word)
FIRQCNT EQU     $0104           ; FIRQs taken (word)
LOOPS   EQU     $0106           ; main loop passes (word)
OUTST   EQU     $0108           ; 1 while the meter and payout are driven
REELIDX EQU     $0109
BANKA   EQU     $0110           ; marker seen in bank 0
BANKB   EQU     $0111           ; marker seen in bank 1
SWTAB   EQU     $0120           ; sensor rows 0-7
STACK   EQU     $1F00

REELS12 EQU     $2000
KEYS0   EQU     $2030
KEYS1   EQU     $2040
DUART   EQU     $2070
PSG     EQU     $2090
PIA     EQU     $20A0
LATCH   EQU     $20C0
OKIFIRQ EQU     $2412
FIRQCLR EQU     $2410

        ORG     $8000
MARKER  FCB     $B0

        ORG     $E000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0130
        BNE     CLRRAM

; Bank select.
        LDA     MARKER
        STA     BANKA
        LDA     #1
        STA     LATCH+6
        LDA     MARKER
        STA     BANKB
        LDA     #0
        STA     LATCH+6

; Lamps: PSU relay on, then both 8279s' display RAM from entry 0.
        LDA     #1
        STA     LATCH+4
        LDA     #$90            ; write display RAM, auto-increment, entry 0
        STA     KEYS0+1
        LDX     #COLUMNS
        LDB     #16
COL     LDA     ,X+
        STA     KEYS0
        DECB
        BNE     COL
        LDA     #$90
        STA     KEYS1+1
        LDA     #$F0            ; nibbles swapped: lamps 128-131
        STA     KEYS1

; PSG port A as output (register 7 bit 6), all meters off; channel A
; alone sounds a steady tone: period 244, full volume (2 MHz / 16 / 244).
        LDA     #7
        STA     PSG+1
        LDA     #$7E
        STA     PSG
        LDA     #14
        STA     PSG+1
        CLR     PSG
        CLR     PSG+1
        LDA     #244
        STA     PSG
        LDA     #1
        STA     PSG+1
        CLR     PSG
        LDA     #8
        STA     PSG+1
        LDA     #15
        STA     PSG

; PIA: both ports outputs, then data registers.
        CLR     PIA+1
        CLR     PIA+3
        LDA     #$FF
        STA     PIA
        STA     PIA+2
        LDA     #$04
        STA     PIA+1
        STA     PIA+3
        CLR     PIA+2

; DUART timer: 10,000 cycles, interrupt on counter ready.
        LDA     #$60
        STA     DUART+4         ; ACR: timer mode
        LDA     #$27
        STA     DUART+6         ; CTUR
        LDA     #$10
        STA     DUART+7         ; CTLR
        LDA     DUART+14        ; start the counter
        LDA     #$08
        STA     DUART+5         ; IMR: counter ready

; The display.
        BSR     ALPHA

; The flip timer's NMI, then IRQ and FIRQ on.
        LDA     #1
        STA     LATCH+2
        ANDCC   #$AF

MAIN    STA     LATCH+5         ; watchdog
        LDA     OKIFIRQ         ; FIRQ source from the OKI's NAR
; Sensor rows 0-7.
        LDA     #$50            ; read sensor RAM, auto-increment, row 0
        STA     KEYS0+1
        LDX     #SWTAB
        LDB     #8
SCAN    LDA     KEYS0
        STA     ,X+
        DECB
        BNE     SCAN
; Reels 0 and 1.
        LDB     REELIDX
        INCB
        ANDB    #7
        STB     REELIDX
        LDX     #COILS
        LDA     B,X
        STA     REELS12
; Meter 0 and payout 2 while 10 <= NMIs < 30, written on change only.
        CLRB
        LDX     NMICNT
        CMPX    #10
        BLO     SETOUT
        CMPX    #30
        BHS     SETOUT
        INCB
SETOUT  CMPB    OUTST
        BEQ     NEXT
        STB     OUTST
        LDA     #14
        STA     PSG+1
        STB     PSG             ; meter 0
        LSLB
        LSLB
        STB     PIA+2           ; payout output 2
NEXT    LDD     LOOPS
        ADDD    #1
        STD     LOOPS
        BRA     MAIN

; Sends MESSAGE (ending in 0) to the display, most significant bit first:
; bit 6 high keeps the display out of reset, bit 5 is the clock and bit 4
; the data; a bit is taken on the clock's fall.
ALPHA   LDX     #MESSAGE
ACHR    LDA     ,X+
        BEQ     ADONE
        ANDA    #$3F
        LDB     #8
ABIT    PSHS    B
        TFR     A,B
        ANDB    #$80
        LSRB
        LSRB
        LSRB                    ; data bit at bit 4
        ORB     #$60            ; reset high, clock high
        STB     PIA
        ANDB    #$DF            ; clock low
        STB     PIA
        LSLA
        PULS    B
        DECB
        BNE     ABIT
        BRA     ACHR
ADONE   RTS

NMI     LDD     NMICNT
        ADDD    #1
        STD     NMICNT
        RTI

IRQ     LDA     DUART+15        ; stop command: clears counter ready
        LDD     IRQCNT
        ADDD    #1
        STD     IRQCNT
        RTI

FIRQ    PSHS    A,B
        LDA     FIRQCLR
        LDD     FIRQCNT
        ADDD    #1
        STD     FIRQCNT
        PULS    A,B
        RTI

NOINT   RTI

; Column c lights bit (c AND 7); the 8279 entry holds it nibble-swapped.
COLUMNS FCB     $10,$20,$40,$80,$01,$02,$04,$08
        FCB     $10,$20,$40,$80,$01,$02,$04,$08
COILS   FCB     $11,$55,$44,$66,$22,$AA,$88,$99
; Sent first to last into positions 0 up; the display reads 15 down to 0.
MESSAGE FCC     "TSET 1M"
        FCB     0

        ORG     $FFF2
        FDB     NOINT           ; SWI3
        FDB     NOINT           ; SWI2
        FDB     FIRQ
        FDB     IRQ
        FDB     NOINT           ; SWI
        FDB     NMI
        FDB     START
