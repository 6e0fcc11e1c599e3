import { GuideSection } from '../../widgets';

export function RetextureGuide() {
  return (
    <GuideSection>
      <h4>Preset Style</h4>
      <p>A preset styles the video frame by frame; higher strength means more stylisation.</p>
      <h4>AI Edit</h4>
      <p>A reference image is the visual target and the prompt describes the change; a different engine runs it, for temporal coherence.</p>
      <h4>Tips</h4>
      <ul>
        <li>Keep the output FPS at the source value.</li>
        <li>Trim to the key segment before stylizing — saves time.</li>
        <li>Preset Style works best on footage with clear edges and contrast.</li>
      </ul>
    </GuideSection>
  );
}
