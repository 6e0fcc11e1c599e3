import { GuideSection } from '../../widgets';

export function EnhanceGuide() {
  return (
    <GuideSection>
      <h4>Video Enhancement</h4>
      <p>
        Three steps that combine: enhance adds detail, upscale raises the resolution, frame interpolation adds frames. Pipeline chains
        automatically: Enhance → Upscale → Interpolate.
      </p>
      <p>Frame interpolation reaches 30/60/90/120/240 FPS, or slow motion from 2x to 10x, with scene detection.</p>
      <h4>Image Enhancement</h4>
      <p>Enhance adds detail; upscale takes the picture to HD, 2K or 4K. Undo and Redo step through the results.</p>
    </GuideSection>
  );
}
