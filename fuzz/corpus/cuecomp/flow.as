int f(); SWFALL_FRAME00002() { i = 0; while (i < 10) { if (i == 5) break; i++; }
 for (i = 0; i < 3; i++) { if (i == 1) continue; trace(i); }
 goto out; x = 1; out: stop(); }
