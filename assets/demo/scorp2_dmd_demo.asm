; The Orvex Scorpion 2 demo's dot-matrix program, a 16 KB ROM ending at
; $FFFF, assembled by orvex-asm6809. It shows the text the game sends to its
; display port: a byte of $80 or more (the game's cursor and mode bytes)
; starts the line again, any other byte is the next of 16 characters. Each
; character is a 3 x 5 glyph in a 4-dot cell, drawn twice as tall, so 16 of
; them fill 64 of the 65 columns. Two dotted rules above and below step
; along every 128 timer NMIs.
TEXT    EQU     $0100           ; 16 characters
POS     EQU     $0110           ; next character position
DIRTY   EQU     $0111           ; the frame needs drawing
ROW     EQU     $0112
GROW    EQU     $0113           ; glyph row 0-4
TMP     EQU     $0114
TICKS   EQU     $0115           ; timer NMIs, counted to 128
PHASE   EQU     $0116           ; the rules' pattern

        ORG     $C000
START   LDS     #$1F00
        LDX     #TEXT
        LDA     #$20
CLRTXT  STA     ,X+
        CMPX    #TEXT+16
        BNE     CLRTXT
        CLR     POS
        CLR     TICKS
        LDA     #$AA
        STA     PHASE
        LDA     #$01
        STA     DIRTY
        ANDCC   #$EF            ; I clear: the ring's bytes arrive by IRQ
IDLE    TST     DIRTY
        BEQ     IDLE
        JSR     DRAW
        BRA     IDLE

; One frame of 21 rows of 9 bytes to the display.
DRAW    CLR     DIRTY
        CLR     ROW
ROWLP   LDA     ROW
        SUBA    #6
        BLO     PLAIN
        CMPA    #10
        BHS     PLAIN
        LSRA
        STA     GROW
        LDX     #TEXT
CHARLP  LDA     ,X+
        JSR     NIB
        LSLA
        LSLA
        LSLA
        LSLA
        STA     TMP
        LDA     ,X+
        JSR     NIB
        ORA     TMP
        STA     $2800
        CMPX    #TEXT+16
        BNE     CHARLP
        CLR     $2800
        BRA     NEXTROW
PLAIN   LDA     ROW
        CMPA    #2
        BEQ     RULE
        CMPA    #18
        BEQ     RULE
        LDB     #9
BLANK   CLR     $2800
        DECB
        BNE     BLANK
        BRA     NEXTROW
RULE    LDA     PHASE
        LDB     #8
RULE1   STA     $2800
        DECB
        BNE     RULE1
        ANDA    #$80
        STA     $2800
NEXTROW INC     ROW
        LDA     ROW
        CMPA    #21
        BNE     ROWLP
        RTS

; A = a character; returns A = its glyph's row GROW, bits 3-1.
NIB     SUBA    #$20
        BLO     NIBZ
        CMPA    #$40
        BHS     NIBZ
        LDB     #5
        MUL
        ADDB    GROW
        ADCA    #0
        LDY     #FONT
        LDA     D,Y
        RTS
NIBZ    CLRA
        RTS

IRQ     LDA     $3000
        BMI     IRQHOME
        LDB     POS
        CMPB    #16
        BHS     IRQ1
        LDX     #TEXT
        ABX
        CMPA    ,X
        BEQ     IRQSAME
        STA     ,X
        LDB     #$01
        STB     DIRTY
IRQSAME INC     POS
IRQ1    RTI
IRQHOME CLR     POS
        RTI

NMI     STA     $3800
        INC     TICKS
        LDA     TICKS
        CMPA    #128
        BLO     NMI1
        CLR     TICKS
        COM     PHASE
        LDA     #$01
        STA     DIRTY
NMI1    RTI

; The glyphs of $20 to $5F, five rows each.
FONT
        FCB     $0,$0,$0,$0,$0  ; ' '
        FCB     $4,$4,$4,$0,$4  ; '!'
        FCB     $0,$0,$0,$0,$0  ; '"'
        FCB     $0,$0,$0,$0,$0  ; '#'
        FCB     $0,$0,$0,$0,$0  ; '$'
        FCB     $0,$0,$0,$0,$0  ; '%'
        FCB     $0,$0,$0,$0,$0  ; '&'
        FCB     $0,$0,$0,$0,$0  ; "'"
        FCB     $0,$0,$0,$0,$0  ; '('
        FCB     $0,$0,$0,$0,$0  ; ')'
        FCB     $0,$0,$0,$0,$0  ; '*'
        FCB     $0,$0,$0,$0,$0  ; '+'
        FCB     $0,$0,$0,$0,$0  ; ','
        FCB     $0,$0,$E,$0,$0  ; '-'
        FCB     $0,$0,$0,$0,$4  ; '.'
        FCB     $0,$0,$0,$0,$0  ; '/'
        FCB     $E,$A,$A,$A,$E  ; '0'
        FCB     $4,$C,$4,$4,$E  ; '1'
        FCB     $E,$2,$E,$8,$E  ; '2'
        FCB     $E,$2,$E,$2,$E  ; '3'
        FCB     $A,$A,$E,$2,$2  ; '4'
        FCB     $E,$8,$E,$2,$E  ; '5'
        FCB     $E,$8,$E,$A,$E  ; '6'
        FCB     $E,$2,$4,$4,$4  ; '7'
        FCB     $E,$A,$E,$A,$E  ; '8'
        FCB     $E,$A,$E,$2,$E  ; '9'
        FCB     $0,$4,$0,$4,$0  ; ':'
        FCB     $0,$0,$0,$0,$0  ; ';'
        FCB     $0,$0,$0,$0,$0  ; '<'
        FCB     $0,$0,$0,$0,$0  ; '='
        FCB     $0,$0,$0,$0,$0  ; '>'
        FCB     $0,$0,$0,$0,$0  ; '?'
        FCB     $0,$0,$0,$0,$0  ; '@'
        FCB     $4,$A,$E,$A,$A  ; 'A'
        FCB     $C,$A,$C,$A,$C  ; 'B'
        FCB     $6,$8,$8,$8,$6  ; 'C'
        FCB     $C,$A,$A,$A,$C  ; 'D'
        FCB     $E,$8,$C,$8,$E  ; 'E'
        FCB     $E,$8,$C,$8,$8  ; 'F'
        FCB     $6,$8,$A,$A,$6  ; 'G'
        FCB     $A,$A,$E,$A,$A  ; 'H'
        FCB     $E,$4,$4,$4,$E  ; 'I'
        FCB     $2,$2,$2,$A,$4  ; 'J'
        FCB     $A,$A,$C,$A,$A  ; 'K'
        FCB     $8,$8,$8,$8,$E  ; 'L'
        FCB     $A,$E,$E,$A,$A  ; 'M'
        FCB     $A,$E,$E,$E,$A  ; 'N'
        FCB     $4,$A,$A,$A,$4  ; 'O'
        FCB     $C,$A,$C,$8,$8  ; 'P'
        FCB     $4,$A,$A,$C,$6  ; 'Q'
        FCB     $C,$A,$C,$A,$A  ; 'R'
        FCB     $6,$8,$4,$2,$C  ; 'S'
        FCB     $E,$4,$4,$4,$4  ; 'T'
        FCB     $A,$A,$A,$A,$E  ; 'U'
        FCB     $A,$A,$A,$A,$4  ; 'V'
        FCB     $A,$A,$E,$E,$A  ; 'W'
        FCB     $A,$A,$4,$A,$A  ; 'X'
        FCB     $A,$A,$4,$4,$4  ; 'Y'
        FCB     $E,$2,$4,$8,$E  ; 'Z'
        FCB     $0,$0,$0,$0,$0  ; '['
        FCB     $0,$0,$0,$0,$0  ; '\\'
        FCB     $0,$0,$0,$0,$0  ; ']'
        FCB     $0,$0,$0,$0,$0  ; '^'
        FCB     $0,$0,$0,$0,$0  ; '_'

        ORG     $FFF6
        FDB     START           ; FIRQ (the board raises none)
        FDB     IRQ
        FDB     START           ; SWI
        FDB     NMI
        FDB     START
