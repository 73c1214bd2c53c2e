        cpu     6800
        * = $C000
reset   bra     reset
        * = $FFF8
        dw      reset, reset, reset, reset
