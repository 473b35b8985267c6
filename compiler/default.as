/* The built-in functions: their calls become the player's own actions. */
int gotoAndPlay();
int gotoAndStop();
int nextFrame();
int prevFrame();
int getURL();
int setTarget();
int play();
int stop();
int stringAdd();
int stringLength();
int stringExtract();
int stringEquals();
int toString();
int toNumber();
int trace();
