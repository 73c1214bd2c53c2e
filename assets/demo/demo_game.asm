; Orvex Demo: a small fruit-machine game for the MPU4 board. It runs from
; $C000 with RAM at $0000-$07FF and no interrupts.
;
;   - every coin (any coin input, rising edge) adds one credit, up to 99
;   - the start button (switch 40: strobe 5, bit 0) takes a credit and spins
;     reels 0-2; each reel stops on a symbol drawn from a free-running
;     shift-register generator, reel 0 first, then reel 1, then reel 2
;   - a reel band holds 8 symbols of 12 half steps (96 half steps a turn);
;     the symbol on the win line is the reel's half-step position / 12
;   - pay table: three alike pay 20 credits, the first two alike pay 2
;   - lamps (strobe 0): 0 start (a credit and the reels at rest), 1 win,
;     2 reels spinning, 3 credit
;   - the alphanumeric display shows "ORVEX DEMO CR nn", the two digits of
;     the seven-segment displays 0 and 1 the credits again
;   - triac output 0 (PIA6 port B, bit 0) lights the cabinet's marquee
;     while there is credit
;   - the sound board's OKI MSM6376 plays the sound ROM's bell as a spin
;     starts and its chord for a win
;   - every coin is counted on meter 0 (PIA5 port B, bit 0) and every spin
;     on meter 1 (bit 1): one pulse each, held long enough for an
;     electromechanical counter to step, one meter at a time

CREDITS EQU     $0100           ; credits, 0-99
COINOLD EQU     $0101           ; coin port bits seen on the last pass
STARTSW EQU     $0102           ; start switch this pass (bit 0)
STARTOLD EQU    $0103           ; start switch on the last pass
STATE   EQU     $0104           ; 0 at rest, 1 spinning
SPUN    EQU     $0105           ; half steps since the spin began
WIN     EQU     $0106           ; credits paid by the last spin
SEED    EQU     $0107           ; generator state, never 0
STROBE  EQU     $0108           ; current lamp and switch strobe
LAMPS   EQU     $0109           ; lamps of strobe 0
TENS    EQU     $010A           ; credits, tens digit
UNITS   EQU     $010B           ; credits, units digit
SPINS   EQU     $010C           ; spins played (wraps)
METEROWE EQU    $011C           ; coin-in meter pulses still to give
METERTIM EQU    $011D           ; passes left in the meter's current phase
METERON EQU     $011E           ; the meter coil driven (port bit), 0 when none
PLAYOWE EQU     $011F           ; games-played meter pulses still to give
REELS   EQU     $0110           ; per reel: RUN, IDX, POS, TGT
RUN     EQU     0               ; 1 while the reel turns
IDX     EQU     1               ; index into the coil pattern table
POS     EQU     2               ; half-step position, 0-95
TGT     EQU     3               ; symbol the reel stops on, 0-7
STACK   EQU     $07F0

METERHI EQU     40              ; passes a meter pulse is driven (about 35 ms)
METERLO EQU     10              ; passes between two pulses
STEPS   EQU     96              ; half steps a turn
SYMSTEP EQU     12              ; half steps a symbol

PIA1    EQU     $0A00           ; lamps
PIA2    EQU     $0B00           ; seven segments
PIA3    EQU     $0C00           ; coins
PIA4    EQU     $0D00           ; reels 0 and 1
PIA5    EQU     $0E00           ; reels 2 and 3, meters
PIA6    EQU     $0F00           ; switches, display clock
SNDPIA  EQU     $0880           ; the sound board: the OKI MSM6376's sample
                                ; number (port A), ST and CH2 (port B)
SNDPTM  EQU     $08C0           ; the sound board's timer, the OKI's clock

        ORG     $C000
START   LDS     #STACK
        ORCC    #$50
        LDX     #$0100
CLRRAM  CLR     ,X+
        CMPX    #$0120
        BNE     CLRRAM
        LDA     #$5A
        STA     SEED

; Data-direction registers first (control bit 2 clear), then the ports.
        LDX     #PIA1
        LDB     #6
PIASET  CLR     1,X
        CLR     3,X
        LDA     #$FF
        STA     ,X
        STA     2,X
        LDA     #$34            ; CA2 output low, port data selected
        STA     1,X
        STA     3,X
        LEAX    $0100,X
        DECB
        BNE     PIASET
; Inputs: the switch column and the coin port.
        CLR     PIA6+1
        CLR     PIA6
        LDA     #$34
        STA     PIA6+1
        CLR     PIA3+3
        CLR     PIA3+2
        LDA     #$34
        STA     PIA3+3
; The sound board: both ports outputs, CH2 high from the start.
        CLR     SNDPIA+1
        CLR     SNDPIA+3
        LDA     #$FF
        STA     SNDPIA
        STA     SNDPIA+2
        LDA     #$34
        STA     SNDPIA+1
        STA     SNDPIA+3
        LDA     #$02
        STA     SNDPIA+2
; The OKI's clock from the timer latches: timer 1 6, timer 3 $A000 give
; Int((1 x 160 + 1) / 14 + 0.5) x 1720000 / (1 x 161) = 128199 Hz, a
; 16 kHz sample rate at the chip's divider of 8.
        CLR     SNDPTM+2
        LDA     #6
        STA     SNDPTM+3
        LDA     #$A0
        STA     SNDPTM+6
        CLR     SNDPTM+7
; Display reset line (CB2 of PIA1) high, clock (CB2 of PIA6) low.
        LDA     #$3C
        STA     PIA1+3
        LDA     #$34
        STA     PIA6+3
        JSR     SHOWCR

MAIN    CLR     STROBE
STRLOOP JSR     SETSTROBE
        LDB     STROBE
        CLRA
        TSTB
        BNE     NOLAMP
        LDA     LAMPS
NOLAMP  STA     PIA1
        CLR     PIA1+2
        CLRA
        CMPB    #2
        BHS     NODIGIT
        LDX     #TENS
        LDA     B,X
        LDX     #DIGITS
        LDA     A,X
NODIGIT STA     PIA2
        CMPB    #5
        BNE     NOSW
        LDA     PIA6
        STA     STARTSW
NOSW    LDA     #40
DELAY   DECA
        BNE     DELAY
        INC     STROBE
        LDA     STROBE
        CMPA    #8
        BNE     STRLOOP

        JSR     RANDOM

; Coins: a bit newly set on the coin port is one coin.
        LDA     PIA3+2
        ANDA    #$FC
        LDB     COINOLD
        STA     COINOLD
        COMB
        PSHS    B
        ANDA    ,S+
        BEQ     NOCOIN
        LDA     CREDITS
        CMPA    #99
        BHS     NOCOIN
        INCA
        STA     CREDITS
        INC     METEROWE
        JSR     SHOWCR
NOCOIN
        JSR     METERSTEP

; Start: a press (not a hold) with a credit and the reels at rest.
        LDA     STARTSW
        ANDA    #$01
        LDB     STARTOLD
        STA     STARTOLD
        BEQ     NOSTART
        TSTB
        BNE     NOSTART
        LDA     STATE
        BNE     NOSTART
        LDA     CREDITS
        BEQ     NOSTART
        DECA
        STA     CREDITS
        JSR     BEGINSPIN
        JSR     SHOWCR
NOSTART

        LDA     STATE
        BEQ     COILS
        JSR     SPINSTEP
        LDA     REELS+RUN
        ORA     REELS+4+RUN
        ORA     REELS+8+RUN
        BNE     COILS
        JSR     PAYOUT
        JSR     SHOWCR

; Coil patterns: reels 0 and 1 on PIA4 port B, reel 2 on PIA5 port A.
COILS   LDX     #COILTAB
        LDB     REELS+4+IDX
        LDA     B,X
        LSLA
        LSLA
        LSLA
        LSLA
        LDB     REELS+IDX
        ORA     B,X
        STA     PIA4+2
        LDB     REELS+8+IDX
        LDA     B,X
        STA     PIA5

; Lamps of strobe 0.
        CLRA
        LDB     STATE
        BEQ     ATREST
        ORA     #$04
        BRA     LWIN
ATREST  LDB     CREDITS
        BEQ     LWIN
        ORA     #$01
LWIN    LDB     WIN
        BEQ     LCREDIT
        ORA     #$02
LCREDIT LDB     CREDITS
        BEQ     LSET
        ORA     #$08
LSET    STA     LAMPS
; The marquee's triac.
        CLRA
        LDB     CREDITS
        BEQ     TRIAC
        LDA     #$01
TRIAC   STA     PIA6+2
        JMP     MAIN

; Starts a spin: draws each reel's stop symbol and sets the reels turning.
BEGINSPIN
        LDA     #1              ; the sound ROM's bell
        JSR     OKIPLAY
        CLR     WIN
        CLR     SPUN
        INC     SPINS
        INC     PLAYOWE
        LDA     #1
        STA     STATE
        LDY     #REELS
        LDB     #3
DRAW    JSR     RANDOM
        ANDA    #7
        STA     TGT,Y
        LDA     #1
        STA     RUN,Y
        LEAY    4,Y
        DECB
        BNE     DRAW
        RTS

; One half step of every turning reel. A reel may stop once SPUN reaches its
; limit, and does so when its stop symbol reaches the win line.
SPINSTEP
        INC     SPUN
        LDY     #REELS
        LDX     #LIMITS
        LDB     #3
REELLP  LDA     RUN,Y
        BEQ     NEXTREEL
        LDA     IDX,Y
        INCA
        ANDA    #7
        STA     IDX,Y
        LDA     POS,Y
        INCA
        CMPA    #STEPS
        BNE     NOWRAP
        CLRA
NOWRAP  STA     POS,Y
        LDA     SPUN
        CMPA    ,X
        BLO     NEXTREEL
        PSHS    B
        LDA     TGT,Y
        LDB     #SYMSTEP
        MUL
        CMPB    POS,Y
        PULS    B
        BNE     NEXTREEL
        CLR     RUN,Y
NEXTREEL
        LEAY    4,Y
        LEAX    1,X
        DECB
        BNE     REELLP
        RTS

; All reels at rest: pay the line and end the spin.
PAYOUT  CLR     STATE
        CLRA
        LDB     REELS+TGT
        CMPB    REELS+4+TGT
        BNE     PAID
        LDA     #2
        CMPB    REELS+8+TGT
        BNE     PAID
        LDA     #20
PAID    STA     WIN
        ADDA    CREDITS
        CMPA    #99
        BLS     CAPPED
        LDA     #99
CAPPED  STA     CREDITS
        LDA     WIN
        BEQ     NOPAY
        LDA     #2              ; the sound ROM's chord
        JSR     OKIPLAY
NOPAY   RTS

; Plays sample A of the sound ROM on the OKI's channel 1: the number on port
; A, then ST raised and lowered while CH2 stays high.
OKIPLAY STA     SNDPIA
        LDA     #$03
        STA     SNDPIA+2
        LDA     #$02
        STA     SNDPIA+2
        RTS

; One pass of the meters: a pulse owed starts once the line has been low for
; its gap, is driven for METERHI passes and then rests METERLO. Coins come
; first; a spin's pulse waits for them.
METERSTEP
        LDA     METERTIM
        BEQ     MIDLE
        DEC     METERTIM
        BNE     MDONE
        LDA     METERON
        BEQ     MDONE
        CLR     METERON
        CLR     PIA5+2
        LDA     #METERLO
        STA     METERTIM
        RTS
MIDLE   LDA     METEROWE
        BEQ     MPLAY
        DEC     METEROWE
        LDA     #1
        BRA     MDRIVE
MPLAY   LDA     PLAYOWE
        BEQ     MDONE
        DEC     PLAYOWE
        LDA     #2
MDRIVE  STA     METERON
        STA     PIA5+2
        LDA     #METERHI
        STA     METERTIM
MDONE   RTS

; Steps the eight-bit shift-register generator once; the new state is in A.
RANDOM  LDA     SEED
        LSRA
        BCC     NOTAP
        EORA    #$B8
NOTAP   STA     SEED
        RTS

; Splits the credits into digits and writes the display's sixteen
; characters. The character sent first ends at the right, so the text goes
; out from its last character to its first.
SHOWCR  PSHS    A,B,X
        LDA     CREDITS
        CLRB
TENLP   CMPA    #10
        BLO     TENDONE
        SUBA    #10
        INCB
        BRA     TENLP
TENDONE STA     UNITS
        STB     TENS
        ADDA    #'0
        JSR     ALPHABYTE
        TFR     B,A
        ADDA    #'0
        JSR     ALPHABYTE
        LDX     #MSGEND
SHOWLP  LDA     ,-X
        JSR     ALPHABYTE
        CMPX    #MESSAGE
        BNE     SHOWLP
        PULS    A,B,X,PC

; Strobe number s in STROBE: bit 0 on CA2 of PIA5, bit 1 on CA2 of PIA2,
; bit 2 on CA2 of PIA6 (CA2 output mode, level in control bit 3).
SETSTROBE
        LDB     STROBE
        LDA     #$34
        BITB    #$01
        BEQ     S0
        ORA     #$08
S0      STA     PIA5+1
        LDA     #$34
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
ALOW    STA     PIA1+1
        LDA     #$3C
        STA     PIA6+3
        LDA     #$34
        STA     PIA6+3
        LDA     PIA1+1
        STA     PIA1+1
        PULS    A
        DECB
        BNE     ABIT
        PULS    A,B,PC

NOIRQ   RTI

LIMITS  FCB     48,96,144
DIGITS  FCB     $3F,$06,$5B,$4F,$66,$6D,$7D,$07,$7F,$6F
COILTAB FCB     $09,$08,$0C,$04,$06,$02,$03,$01
MESSAGE FCC     "ORVEX DEMO CR "
MSGEND

        ORG     $FFF2
        FDB     NOIRQ           ; SWI3
        FDB     NOIRQ           ; SWI2
        FDB     NOIRQ           ; FIRQ
        FDB     NOIRQ           ; IRQ
        FDB     NOIRQ           ; SWI
        FDB     NOIRQ           ; NMI
        FDB     START
