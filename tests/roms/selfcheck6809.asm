; Self-checking 6809 program. It runs from ROM at $C000 with RAM at
; $0000-$07FF, which every 6809 board map provides, and ends in one of two
; loops: PASS with $A5 in RESULT, or FAIL with the number of the failed
; check in RESULT+1.

RESULT  EQU     $07F0
TESTNO  EQU     $07F2
STACK   EQU     $0700
USTACK  EQU     $0600
VAR     EQU     $0010
TABLE   EQU     $0040

        ORG     $C000
START   LDS     #STACK
        LDU     #USTACK
        CLRA
        TFR     A,DP
        CLR     RESULT
        CLR     TESTNO
        ANDCC   #$00

; 1: 8-bit addition and its flags
        INC     TESTNO
        LDA     #$7F
        ADDA    #$01
        TFR     CC,B
        CMPA    #$80
        LBNE    FAIL
        CMPB    #$2A
        LBNE    FAIL
        ORCC    #$01
        LDA     #$FF
        ADCA    #$00
        TFR     CC,B
        TSTA
        LBNE    FAIL
        CMPB    #$25
        LBNE    FAIL

; 2: subtraction, compare, negation
        INC     TESTNO
        ANDCC   #$00
        LDA     #$00
        SUBA    #$01
        LBCC    FAIL
        LBPL    FAIL
        CMPA    #$FF
        LBNE    FAIL
        LDB     #$80
        NEGB
        LBVC    FAIL
        CMPB    #$80
        LBNE    FAIL
        ORCC    #$01
        LDA     #$80
        SBCA    #$00
        LBVC    FAIL
        CMPA    #$7F
        LBNE    FAIL

; 3: DAA, MUL, SEX, ABX
        INC     TESTNO
        ANDCC   #$00
        LDA     #$19
        ADDA    #$28
        DAA
        CMPA    #$47
        LBNE    FAIL
        LDA     #$0C
        LDB     #$0B
        MUL
        LBCC    FAIL
        CMPD    #$0084
        LBNE    FAIL
        LDB     #$80
        SEX
        CMPD    #$FF80
        LBNE    FAIL
        LDX     #$1000
        LDB     #$FF
        ABX
        CMPX    #$10FF
        LBNE    FAIL

; 4: 16-bit arithmetic
        INC     TESTNO
        LDD     #$7FFF
        ADDD    #$0001
        LBVC    FAIL
        CMPD    #$8000
        LBNE    FAIL
        SUBD    #$8001
        LBCC    FAIL
        CMPD    #$FFFF
        LBNE    FAIL
        LDY     #$1234
        CMPY    #$1234
        LBNE    FAIL
        LDU     #$4000
        CMPU    #$3FFF
        LBLS    FAIL
        LDU     #USTACK
        CMPS    #STACK
        LBNE    FAIL

; 5: shifts, rotates, logic
        INC     TESTNO
        ANDCC   #$00
        LDA     #$81
        LSRA
        LBCC    FAIL
        CMPA    #$40
        LBNE    FAIL
        LDA     #$80
        ASRA
        CMPA    #$C0
        LBNE    FAIL
        ORCC    #$01
        LDA     #$80
        ROLA
        LBCC    FAIL
        CMPA    #$01
        LBNE    FAIL
        ORCC    #$01
        RORA
        LBCC    FAIL
        CMPA    #$80
        LBNE    FAIL
        LDA     #$F0
        ANDA    #$3C
        ORA     #$01
        EORA    #$FF
        CMPA    #$CE
        LBNE    FAIL
        BITA    #$01
        LBNE    FAIL
        COMA
        CMPA    #$31
        LBNE    FAIL

; 6: memory read-modify-write, direct and extended
        INC     TESTNO
        LDA     #$7F
        STA     VAR
        INC     VAR
        LBVC    FAIL
        LDA     >VAR
        CMPA    #$80
        LBNE    FAIL
        ASL     VAR
        LBCC    FAIL
        TST     VAR
        LBNE    FAIL
        COM     VAR
        DEC     VAR
        LDA     VAR
        CMPA    #$FE
        LBNE    FAIL
        CLR     VAR
        NEG     VAR
        LBNE    FAIL

; 7: indexed modes
        INC     TESTNO
        LDX     #TABLE
        LDA     #$11
        STA     ,X+
        LDA     #$22
        STA     ,X+
        LDD     #$3344
        STD     ,X++
        CMPX    #TABLE+4
        LBNE    FAIL
        LDA     ,-X
        CMPA    #$44
        LBNE    FAIL
        LDD     ,--X
        CMPD    #$2233
        LBNE    FAIL
        LDA     -1,X
        CMPA    #$11
        LBNE    FAIL
        LDB     #2
        LDA     B,X
        CMPA    #$44
        LBNE    FAIL
        LDY     #TABLE-$100
        LDA     $101,Y
        CMPA    #$22
        LBNE    FAIL
        LDD     #1
        LDA     D,X
        CMPA    #$33
        LBNE    FAIL
        LDX     #TABLE
        STX     TABLE+8
        LDA     [TABLE+8]
        CMPA    #$11
        LBNE    FAIL
        LDY     #TABLE+6
        LDA     [2,Y]
        CMPA    #$11
        LBNE    FAIL
        LDA     CONST,PCR
        CMPA    #$5A
        LBNE    FAIL
        LEAX    CONST,PCR
        LDA     ,X
        CMPA    #$5A
        LBNE    FAIL
        LEAX    -1,X
        LEAX    1,X
        LDA     ,X
        CMPA    #$5A
        LBNE    FAIL

; 8: transfers and exchanges
        INC     TESTNO
        LDX     #$1234
        LDY     #$5678
        EXG     X,Y
        CMPX    #$5678
        LBNE    FAIL
        CMPY    #$1234
        LBNE    FAIL
        LDA     #$AB
        TFR     A,B
        CMPB    #$AB
        LBNE    FAIL
        TFR     D,U
        CMPU    #$ABAB
        LBNE    FAIL
        LDU     #USTACK

; 9: register stacks
        INC     TESTNO
        LDD     #$0102
        LDX     #$0304
        PSHS    D,X
        LDD     #0
        LDX     #0
        PULS    D,X
        CMPD    #$0102
        LBNE    FAIL
        CMPX    #$0304
        LBNE    FAIL
        PSHU    A,B,Y
        LEAY    ,U
        PULU    A,B,Y
        CMPY    #$5678-$4444
        LBNE    FAIL
        CMPS    #STACK
        LBNE    FAIL
        CMPU    #USTACK
        LBNE    FAIL

; 10: calls and returns
        INC     TESTNO
        CLRA
        BSR     SUB1
        LBSR    SUB1
        JSR     SUB1
        LDX     #SUB1
        JSR     ,X
        CMPA    #4
        LBNE    FAIL

; 11: software interrupts and RTI
        INC     TESTNO
        CLR     VAR
        LDA     #$66
        SWI
        CMPA    #$66
        LBNE    FAIL
        SWI2
        SWI3
        LDA     VAR
        CMPA    #$07
        LBNE    FAIL
        CMPS    #STACK
        LBNE    FAIL

; 12: a counted loop and the branch conditions
        INC     TESTNO
        LDB     #10
        CLRA
LOOP    ADDA    #3
        DECB
        BNE     LOOP
        CMPA    #30
        LBNE    FAIL
        LDA     #$80
        CMPA    #$01
        BGE     FAIL1
        BLT     OK1
        BRA     FAIL1
OK1     BHI     OK2
FAIL1   LBRA    FAIL
OK2     LDA     #$01
        CMPA    #$01
        BGT     FAIL1
        BLE     OK3
        BRA     FAIL1
OK3     BRN     FAIL1
        LBRN    FAIL

; All checks passed.
PASS    LDA     #$A5
        STA     RESULT
PASSED  BRA     PASSED

FAIL    LDA     TESTNO
        STA     RESULT+1
FAILED  BRA     FAILED

SUB1    INCA
        RTS

SWIH    LDA     #1
        STA     VAR
        CLRA
        RTI
SWI2H   LDA     VAR
        ORA     #2
        STA     VAR
        RTI
SWI3H   LDA     VAR
        ORA     #4
        STA     VAR
        RTI

CONST   FCB     $5A
        FCC     "OK"

        ORG     $FFF2
        FDB     SWI3H
        FDB     SWI2H
        FDB     FAIL
        FDB     FAIL
        FDB     SWIH
        FDB     FAIL
        FDB     START
