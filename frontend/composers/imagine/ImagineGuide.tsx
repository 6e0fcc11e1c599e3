import { GuideSection } from '../../widgets';

export function ImagineGuide() {
  return (
    <GuideSection>
      <h4>Writing Good Prompts</h4>
      <p>
        Describe the <strong>subject</strong> first, then the <strong>scene</strong>, then <strong>style, mood, and lighting</strong>.
      </p>
      <p>
        Be specific: <em>"a woman in a red wool coat walking through autumn leaves"</em> works much better than{' '}
        <em>"a person in nature"</em>.
      </p>
      <p>
        Styles add a visual language on top — the prompt describes <strong>what</strong> you see, the style handles <strong>how</strong> it
        looks. Stack multiple styles for unique blends.
      </p>
      <h4>Characters</h4>
      <p>
        Type <strong>@</strong> in the prompt to mention a saved character. Their visual description is injected automatically and preserved
        faithfully across generations.
      </p>
      <h4>Tips</h4>
      <ul>
        <li>
          <strong>Camera Angle</strong> controls framing — close-up, wide, bird's eye, etc.
        </li>
        <li>
          Same <strong>seed</strong> + same prompt = same result. Change seed for variations.
        </li>
        <li>
          <strong>Prompt Enhancement</strong> (in Settings) lets the AI expand your prompt to better match the selected style.
        </li>
      </ul>
    </GuideSection>
  );
}
