import type { KeyboardEvent } from 'react';
import { PromptBlockBuilder } from '../prompt/PromptBlockBuilder';
import { animateBlockKinds, animateDisabledRule, newAnimateBlockId, type PromptBlock } from '../prompt/promptBlocks';

export interface AnimatePromptBuilderProps {
  blocks: PromptBlock[];
  onChange: (blocks: PromptBlock[]) => void;
  cameraMovement: string;
  onKeyDown: (e: KeyboardEvent<HTMLElement>) => void;
  onSubmit: (blocks: PromptBlock[]) => void;
}

export function AnimatePromptBuilder({ blocks, onChange, cameraMovement, onKeyDown, onSubmit }: AnimatePromptBuilderProps) {
  return (
    <PromptBlockBuilder
      kinds={animateBlockKinds}
      blocks={blocks}
      onChange={onChange}
      newId={newAnimateBlockId}
      disabledRule={animateDisabledRule(cameraMovement)}
      onKeyDown={onKeyDown}
      onSubmit={onSubmit}
    />
  );
}
