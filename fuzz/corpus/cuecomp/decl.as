#line 41 "x.as"
int a; char a; int *p, q[3]; string s; var v; char c;
k(int a[3], char *b) { int l; s = "abc\tdef"; c = 'x'; return c; }
