package android.content;

/** Just enough of Android's Context for the game's toast: a type to pass. */
public abstract class Context {}
