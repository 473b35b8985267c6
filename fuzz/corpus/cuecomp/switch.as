g() { switch (n) { case 1: x = 1; break; case 2: x = 2; default: x = 0; } x = a && b || c ? 1 : 2; }
