// The strip under the canvas in the reframe mode: target aspect, anchor, prompt, run.
import { useShallow } from 'zustand/react/shallow';
import { REFRAME_ANCHORS, REFRAME_ASPECT_ORDER, isSubmitEnter } from '../model';
import { useRetouchStore } from '../store';
import styles from './Retouch.module.css';

export function ReframeBar() {
  const s = useRetouchStore(
    useShallow((r) => ({
      target: r.reframeTargetAr,
      ax: r.reframeAnchorX,
      ay: r.reframeAnchorY,
      prompt: r.reframePrompt,
      reframing: r.reframing,
      error: r.reframeError,
      hasImage: r.currentImage !== null,
      setTarget: r.setReframeTargetAr,
      setAnchor: r.setReframeAnchor,
      setPrompt: r.setReframePrompt,
      reframe: r.reframe,
      setToolMode: r.setToolMode,
    })),
  );
  const enabled = s.hasImage && s.target !== null && !s.reframing;
  return (
    <div className={styles.reframeBar} data-testid="reframe-bar">
      <div className={styles.reframeAspects}>
        {REFRAME_ASPECT_ORDER.map((ar) => (
          <button
            key={ar}
            type="button"
            title={ar}
            className={`${styles.tool} ${styles.aspect} ${s.target === ar ? styles.toolOn : ''}`}
            onClick={() => s.setTarget(ar)}
          >
            {ar}
          </button>
        ))}
      </div>
      <div className={styles.anchorGrid} title="Position source within target canvas">
        {REFRAME_ANCHORS.map((a) => (
          <button
            key={a.title}
            type="button"
            title={a.title}
            className={`${styles.anchor} ${s.ax === a.x && s.ay === a.y ? styles.on : ''}`}
            onClick={() => s.setAnchor(a.x, a.y)}
          />
        ))}
      </div>
      {/* The prompt and its button stay together when the bar wraps. */}
      <div className={styles.reframeRun}>
        <input
          className={styles.field}
          placeholder="Optional: describe what fills the new area..."
          value={s.prompt}
          onChange={(e) => s.setPrompt(e.target.value)}
          onKeyDown={(e) => {
            if (isSubmitEnter(e.nativeEvent) && enabled) void s.reframe();
          }}
        />
        {s.error && (
          <span className={`${styles.error} ${styles.cut}`} title={s.error}>
            {s.error}
          </span>
        )}
        <button type="button" disabled={!enabled} onClick={() => void s.reframe()}>
          {s.reframing ? 'Reframing…' : 'Reframe'}
        </button>
        <button type="button" title="Exit reframe mode" aria-label="Exit reframe mode" onClick={() => s.setToolMode('edit')}>
          ✕
        </button>
      </div>
    </div>
  );
}
