import com.bambooclimb.BambooClimbActivity;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

// libbambooclimb.so under a real JVM (run with -Xcheck:jni, which aborts on any JNI misuse):
//   java JvmHostTest with|without LIBRARY WORKDIR
// "with": a key release in the menu calls the activity's callGameExit exactly once; setSoundOn,
// called from another Java thread while frames run, mutes every sound requested afterwards and
// then brings them back. "without": the activity has no callGameExit; key releases do nothing and
// the game runs to its last frame. Exit code 0 when every check holds.
public class JvmHostTest {
    static int failures = 0;

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.err.println("JvmHostTest: FAILED: " + what);
        }
    }

    // The frames of the trace's events named `event`.
    static List<Integer> frames(Path trace, String event) throws Exception {
        List<Integer> out = new ArrayList<>();
        Pattern p = Pattern.compile("^\\{\"frame\":(\\d+),\"event\":\"" + event + "\"");
        for (String line : Files.readAllLines(trace)) {
            Matcher m = p.matcher(line);
            if (m.find()) out.add(Integer.parseInt(m.group(1)));
        }
        return out;
    }

    static int run(Path dir, String name, String script, int frames) throws Exception {
        Files.writeString(dir.resolve(name + ".txt"), script);
        return BambooClimbActivity.runHost(new String[] {
            "--frames", Integer.toString(frames), "--save", dir.resolve(name + ".db").toString(),
            "--script", dir.resolve(name + ".txt").toString(), "--trace", dir.resolve(name + ".jsonl").toString(),
            "--dump-scene", (frames - 1) + ":" + dir.resolve(name + ".json")});
    }

    // Runs `body` on a second Java thread and waits for it.
    static void onOtherThread(Runnable body) {
        Thread t = new Thread(body);
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            throw new RuntimeException(e);
        }
    }

    public static void main(String[] args) throws Exception {
        String variant = args[0];
        System.load(Path.of(args[1]).toAbsolutePath().toString());
        Path dir = Path.of(args[2]);
        // The menu's buttons show after the intro's first loop (frame 120): ranking at (84, 170),
        // its close button at (490, 905). Each tap on them clicks.
        String clicks = "";
        if (variant.equals("with")) {
            int code = run(dir, "exit", "10 key back\n", 60);
            check(code == 0, "the exit run ended with " + code);
            check(BambooClimbActivity.exits.get() == 1, "one key release, " + BambooClimbActivity.exits.get() + " exit calls");

            BambooClimbActivity.exits.set(0);
            // Each exit request switches the sound from another thread: off, then on again.
            BambooClimbActivity.onExit = () -> {
                boolean on = BambooClimbActivity.exits.get() == 2;
                onOtherThread(() -> BambooClimbActivity.setSoundOn(on));
            };
            String script = "130 tap 84 170\n150 tap 490 905\n170 key back\n"
                + "180 tap 84 170\n200 tap 490 905\n210 key back\n"
                + "220 tap 84 170\n240 tap 490 905\n";
            code = run(dir, "sound", script, 260);
            BambooClimbActivity.onExit = null;
            check(code == 0, "the sound run ended with " + code);
            List<Integer> buttons = frames(dir.resolve("sound.jsonl"), "button");
            List<Integer> sounds = frames(dir.resolve("sound.jsonl"), "sound");
            check(buttons.size() == 12, "12 button touches, saw " + buttons);
            check(sounds.equals(List.of(130, 150, 220, 240)), "clicks only while sound is on, heard at " + sounds);
            check(BambooClimbActivity.exits.get() == 2, "two exit calls, saw " + BambooClimbActivity.exits.get());
        } else {
            int code = run(dir, "noexit", "10 key back\n30 key back\n", 60);
            check(code == 0, "the run without callGameExit ended with " + code);
            check(BambooClimbActivity.exits.get() == 0, "no exit calls");
            check(frames(dir.resolve("noexit.jsonl"), "key").size() == 4, "the key events reached the game");
            check(Files.exists(dir.resolve("noexit.json")), "the game ran to its last frame");
        }
        if (failures == 0) System.out.println("JvmHostTest " + variant + ": ok");
        System.exit(failures == 0 ? 0 : 1);
    }
}
