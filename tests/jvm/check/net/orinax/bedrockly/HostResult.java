// One answer of the host to the game: the data object its two answer natives take.
package net.orinax.bedrockly;

public final class HostResult {
    public int type;
    public int status;
    public String message;

    public HostResult(int type, int status, String message) {
        this.type = type;
        this.status = status;
        this.message = message;
    }
}
