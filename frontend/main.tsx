import { createRoot } from 'react-dom/client';

function Placeholder() {
  return <div style={{ background: '#0f0f0f', color: '#eee', height: '100vh' }}>Ostrelo</div>;
}

createRoot(document.getElementById('root')!).render(<Placeholder />);
