; MPU4 demonstration program: it drives the board as a game does. It runs
; from $C000 with RAM at $0000-$07FF.
;   - sets up the six main-board PIAs and the PTM at $0900
;   - takes the 50 Hz interrupt (CA1 of the PIA at $0B00) and the PTM's
;     timer 1 interrupt, counting each in RAM
;   - strobes the lamps: strobe s lights lamp s*8+s of bank 0 and lamp
;     64+s*8 of bank 1, and shows digit s on seven-segment display s
;   - writes "ORVEX DEMO" to the alphanumeric display
;   - steps reels 0-3 continuously
;   - pulses meter 0 once (output bit 0 of the $0E02 port)
;   - copies the coin port ($0C02) and the switch column of every strobe
;     into RAM

HZCNT   EQU     $0100           ; 50 Hz interrupts taken (word)
PTMCNT  EQU     $0102           ; PTM interrupts taken (word)
LOOPS   EQU     $0104           ; main loop passes (word)
COININ  EQU     $0106           ; coin port bits seen (OR of every read)
MTRCNT  EQU     $0108           ; passes left with the meter driven
REELIDX EQU     $0109           ; index into the coil pattern table
STROBE  EQU     $010A           ; current lamp strobe
SWTAB   EQU     $0110           ; switch column per strobe, 8 bytes
STACK   EQU     $07F0

PIA1    EQU     $0A00           ; lamps
PIA2    EQU     $0B00           ; seven segments, 50 Hz, optos
PIA3    EQU     $0C00           ; auxiliary ports, coins
PIA4    EQU     $0D00           ; reels 0 and 1
PIA5    EQU     $0E00           ; reels 2 and 3, meters
PIA6    EQU     $0F00           ; switches, triacs, display clock
PTM     EQU     $0900

        ORG     $C000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0120
        BNE     CLRRAM
        LDA     #200
        STA     MTRCNT

; Data-direction registers first (control bit 2 clear), then the ports.
        LDX     #PIA1
        LDB     #6
PIASET  CLR     1,X             ; CRA: DDRA selected
        CLR     3,X             ; CRB: DDRB selected
        LDA     #$FF
        STA     ,X              ; port A all outputs
        STA     2,X             ; port B all outputs
        LDA     #$34            ; CA2 output low, port A data selected
        STA     1,X
        STA     3,X
        LEAX    $0100,X
        DECB
        BNE     PIASET
; Inputs: the switch column, the optos and the coin port.
        CLR     PIA6+1
        CLR     PIA6
        LDA     #$34
        STA     PIA6+1
        CLR     PIA2+3
        CLR     PIA2+2
        LDA     #$34
        STA     PIA2+3
        CLR     PIA3+3
        CLR     PIA3+2
        LDA     #$34
        STA     PIA3+3
; 50 Hz: CA1 of PIA2 interrupts on its rising edge.
        LDA     #$37
        STA     PIA2+1
; Display reset line (CB2 of PIA1) high, clock (CB2 of PIA6) low.
        LDA     #$3C
        STA     PIA1+3
        LDA     #$34
        STA     PIA6+3

; PTM timer 1: continuous, internal clock, interrupt on, latch $1000.
        LDA     #$01
        STA     PTM+1           ; CR2 selects CR1 for register 0
        STA     PTM             ; CR1: hold the timers in reset
        LDA     #$10
        STA     PTM+2
        CLR     PTM+3
        LDA     #$42
        STA     PTM             ; CR1: run, interrupt enabled

        LDX     #MESSAGE
SENDMSG LDA     ,X+
        BEQ     SENT
        JSR     ALPHABYTE
        BRA     SENDMSG
SENT    ANDCC   #$EF            ; interrupts on

MAIN    CLR     STROBE
STRLOOP JSR     SETSTROBE
        LDB     STROBE
        LDX     #BITS
        LDA     B,X
        STA     PIA1            ; lamps 0-63: bit s at strobe s
        LDA     #$01
        STA     PIA1+2          ; lamps 64-127: bit 0 at every strobe
        LDX     #DIGITS
        LDA     B,X
        STA     PIA2            ; seven-segment digit s
        LDA     PIA6            ; the switch column of this strobe
        LDX     #SWTAB
        STA     B,X
        LDA     PIA3+2          ; coin inputs
        ORA     COININ
        STA     COININ
        LDA     #40
DELAY   DECA
        BNE     DELAY
        INC     STROBE
        LDA     STROBE
        CMPA    #8
        BNE     STRLOOP

; Reels: one half step of every reel per pass.
        LDB     REELIDX
        INCB
        ANDB    #7
        STB     REELIDX
        LDX     #COILS
        LDA     B,X
        TFR     A,B
        ASLB
        ASLB
        ASLB
        ASLB
        PSHS    B
        ORA     ,S+
        STA     PIA4+2
        STA     PIA5

; Meter 0 driven for the first MTRCNT passes, then released.
        LDA     MTRCNT
        BEQ     MTROFF
        DEC     MTRCNT
        LDA     #$01
        BRA     MTRSET
MTROFF  CLRA
MTRSET  STA     PIA5+2

        LDD     LOOPS
        ADDD    #1
        STD     LOOPS
        JMP     MAIN

; Strobe number s in STROBE: bit 0 on CA2 of PIA5, bit 1 on CA2 of PIA2,
; bit 2 on CA2 of PIA6 (CA2 output mode, level in control bit 3).
SETSTROBE
        LDB     STROBE
        LDA     #$34
        BITB    #$01
        BEQ     S0
        ORA     #$08
S0      STA     PIA5+1
        LDA     #$37
        BITB    #$02
        BEQ     S1
        ORA     #$08
S1      STA     PIA2+1
        LDA     #$34
        BITB    #$04
        BEQ     S2
        ORA     #$08
S2      STA     PIA6+1
        RTS

; Shifts the byte in A into the display, most significant bit first. Data
; is CA2 of PIA1, the clock CB2 of PIA6; a bit enters on the falling edge,
; which the board sees at the next write to one of the display's lines.
ALPHABYTE
        PSHS    A,B
        LDB     #8
ABIT    LSLA
        PSHS    A
        LDA     #$34
        BCC     ALOW
        LDA     #$3C
ALOW    STA     PIA1+1          ; data
        LDA     #$3C
        STA     PIA6+3          ; clock high
        LDA     #$34
        STA     PIA6+3          ; clock low
        LDA     PIA1+1
        STA     PIA1+1          ; the falling edge is taken here
        PULS    A
        DECB
        BNE     ABIT
        PULS    A,B,PC

IRQ     LDA     PTM+1           ; PTM status
        BPL     NOTPTM
        LDA     PTM+2           ; reading the counter clears the flag
        LDD     PTMCNT
        ADDD    #1
        STD     PTMCNT
NOTPTM  LDA     PIA2+1
        BPL     NOTHZ
        LDA     PIA2            ; reading the port clears the flag
        LDD     HZCNT
        ADDD    #1
        STD     HZCNT
NOTHZ   RTI

NOIRQ   RTI

BITS    FCB     $01,$02,$04,$08,$10,$20,$40,$80
DIGITS  FCB     $3F,$06,$5B,$4F,$66,$6D,$7D,$07
COILS   FCB     $09,$08,$0C,$04,$06,$02,$03,$01
MESSAGE FCC     "ORVEX DEMO"
        FCB     0

        ORG     $FFF2
        FDB     NOIRQ           ; SWI3
        FDB     NOIRQ           ; SWI2
        FDB     NOIRQ           ; FIRQ
        FDB     IRQ
        FDB     NOIRQ           ; SWI
        FDB     NOIRQ           ; NMI
        FDB     START
