f() { do x = 1; while (x); 'ab' a//b #define X
 #p skip
 0x 089 }
